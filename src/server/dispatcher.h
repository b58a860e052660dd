// The dispatcher of the schedule server, client side: one TCP connection per
// exchange, opened on demand and closed after the terminal reply.
//
// Messages are one line of UTF-8 ended by CR LF. Replies are not framed: every
// 200 ms (Timer3) the client takes what has arrived, at most kPollCap bytes
// (the socket's read buffer is capped at the same size, so a peer sending
// without end costs no memory beyond it), and looks at its first five letters:
// "soobs" text, "conec" fields, "zameV" anything, or exactly "error".
// A connect waits at most 1000 ms. An exchange that gets no terminal reply
// within the 1000 ms read time-out after the last message (and at least five
// polls, so that a window busy elsewhere does not count as a silent server),
// or whose peer closes first, ends disconnected and is reported as an
// unreachable server.
// One exchange runs at a time: a refresh or a message asked for while another
// exchange waits for its reply starts when that one has ended (replies are not
// framed, so two exchanges on one connection could not be told apart).
#pragma once

#include "core/state.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace raspedit {

class DayTable;

// The day table's part of "publlDisp": class names each followed by "$", "||",
// then rows 1..R of lesson "$" room "$" teachers "$" triples, each row closed
// by "|". R = cbox12, or cbox22 + vt_sm_y when "Вторая смена" is on and
// vt_sm_x, vt_sm_y > 0; R is clipped to 0..the table's rows (a setting beyond
// the rows in use publishes the rows that exist).
QString publPayload(const ProgramState &st, const DayTable &t, int cbox12, int cbox22);

// What one poll received, told apart by its first five letters: "soobs" and
// the text after them, "conec" and its "$" fields, "zameV" (anything after it
// ignored) or exactly "error". Anything else is not a reply and is ignored.
struct DispatcherReply
{
    enum class Kind { None, Soobs, Conec, ZameV, Error };
    Kind kind = Kind::None;
    QString text;       // Soobs: the message to show
    QString port;       // Conec: field 1, the HTTP port of the notes file
    QString login;      // Conec: field 8, the account for the notes file
    QString password;   // Conec: field 9
};
DispatcherReply parseDispatcherReply(const QString &received);

// The client messages (without the line end).
QString conecDisp(const QString &login, const QString &password);
QString zameVDisp(const QString &login, const QString &password);
QString publlDisp(const QString &login, const QString &password, const QString &date, const QString &payload);
QString pubdeDisp(const QString &login, const QString &password, const QString &date);
QString zameDDisp(const QString &login, const QString &password, const QString &key);

// Texts shown to the user.
inline const QString kNetUnreachable = QStringLiteral("Сервер недоступен\rПопробуйте позже.");
inline const QString kNetUpdating = QStringLiteral("Обновление ...");
inline const QString kNetNoSettings = QStringLiteral("Вы не указали настройки сервера");
inline const QString kNetTempUnavailable = QStringLiteral("Сервер временно недоступен");
inline const QString kNetNoRights = QStringLiteral("У вас нет прав доступа к серверу расписания");
inline const QString kNetBoxOff =
    QStringLiteral("Для использования этой функции необходимо указать данные сервера в Настройках программы");

class DispatcherClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int kConnectTimeoutMs = 1000;
    static constexpr int kReadTimeoutMs = 1000;
    static constexpr int kPollMs = 200;
    static constexpr qint64 kPollCap = 64 * 1024;

    // How the last exchange ended.
    enum class Outcome { None, Soobs, Notes, Refused, Unreachable, NoSettings, Off };
    Q_ENUM(Outcome)

    // Reads the connection settings from st.settings (sEdit2..sEdit5,
    // sCheckBox1, the applied host and port) at every call and fills
    // port_HTTP, login_HTTP and pas_HTTP from a "conec" reply.
    explicit DispatcherClient(ProgramState &st, QObject *parent = nullptr);

    // IP, port, login and password all non-empty.
    bool settingsComplete() const;
    // Refresh: connect and send "conecDisp" (nothing unless the settings are
    // complete and the box is ticked); labZamet() tells the status.
    void ServerConekt();
    // Connect if needed and send s (publish, withdraw, delete); false when
    // nothing was sent (the reason is in message() or, for an unticked box, silent).
    bool SoobsenPubl(const QString &s);
    // Writes one line on the open connection; a failure disconnects.
    bool soobsen(const QString &line);
    // Stops polling and disconnects; forgets the exchanges waiting their turn.
    void TCPDis();
    // One poll: handles what arrived.
    void Timer3Timer();

    bool busy() const { return m_pending != Pending::None; }
    bool connected() const { return m_sock.state() == QAbstractSocket::ConnectedState; }
    bool polling() const { return m_timer3.isActive(); }
    Outcome lastOutcome() const { return m_outcome; }
    QTimer &timer3() { return m_timer3; }

    // The messages of this client's settings.
    QString loginText() const { return m_st.settings.sEdit3; }
    QString passwordText() const { return m_st.settings.sEdit4; }

signals:
    void message(const QString &text);  // for Rct_SoobPokaz
    void labZamet(const QString &text); // status of the notes panel
    void notesWanted();                 // "zameV": LoadZamet
    void exchangeEnded(raspedit::DispatcherClient::Outcome outcome);

private:
    enum class Pending { None, Refresh, Send };
    bool connectNow();
    void handle(const QString &text);
    void finish(Outcome o);
    void failExchange();
    void startQueued();
    static constexpr int kMaxQueued = 8;

    ProgramState &m_st;
    QTcpSocket m_sock;
    QTimer m_timer3;
    QElapsedTimer m_sinceSend;
    int m_pollsSinceSend = 0;
    Pending m_pending = Pending::None;
    Outcome m_outcome = Outcome::None;
    QList<std::optional<QString>> m_queue; // nullopt: a refresh; else a message to send
};

} // namespace raspedit
