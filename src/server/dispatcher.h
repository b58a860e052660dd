// The dispatcher of the schedule server, client side: one TCP connection per
// exchange, opened on demand and closed after the terminal reply.
//
// Messages are one line of UTF-8 ended by CR LF. Replies are not framed, so
// the client gathers what arrives (every 200 ms, Timer3; at most kPollCap
// bytes, the socket's read buffer being capped at the same size) until the
// reply is whole, and tells it by its first five letters: "soobs" text,
// "conec" fields, "zameV" anything, or exactly "error". A reply is whole at
// once for "zameV" and for a "conec" with all ten fields; otherwise when
// nothing more has come for kSettleMs, or the peer has closed. So a reply cut
// into pieces by the network (even inside a letter) is read as one.
// A connect waits at most 1000 ms. An exchange gets kReplyTimeoutMs after its
// last message for a reply to begin (and at least as many polls, so that a
// window busy elsewhere does not count as a silent server), and a reply that
// is still trickling in after kReplyLimitMs is given up; a peer that closes
// without a reply, or sends more than kPollCap bytes that are no reply, ends
// it at once. Such an exchange ends disconnected and is reported as an
// unreachable server.
// One exchange runs at a time: a refresh or a message asked for while another
// exchange waits for its reply starts when that one has ended (replies are not
// framed, so two exchanges on one connection could not be told apart).
//
// A publication may carry a follow-up: the marks of its substituted lessons
// ("publZDisp"), sent on the same connection once the publication has been
// answered as carried out. Whatever becomes of the follow-up (a peer that
// does not know it answers "error", closes or stays silent) is not shown to
// the user and leaves the publication's outcome as it was; it is told by
// lastFollowUpOutcome() only.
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
// R of the payload above.
int publRows(const ProgramState &st, const DayTable &t, int cbox12, int cbox22);

// A published lesson whose teacher is not the one the grid plans for it (a
// substitution, a cancelled lesson, two classes joined): where it stands in
// the publication and what was planned there.
struct PublMark
{
    int row = 0;      // lesson row, 1..R
    int col = 0;      // the class's place among the published classes, 1..n
    QString klass;    // that class's published name (checked by the server)
    QString kind;     // "замена", "замена предметом", "снят", "объединение"
    QString subject;  // the lesson as planned
    QString teachers; // its teachers as planned ("A" or "A, B")
    bool operator==(const PublMark &) const = default;
};
// The marks travel as one line of compact JSON (an array of objects with
// "row", "col", "class", "kind", "subject", "teachers"), so any name is
// carried whole. parsePublMarks is false for anything else, for more than
// maxCount marks and for texts longer than 200 characters.
QString publMarksJson(const QList<PublMark> &marks);
bool parsePublMarks(const QString &json, QList<PublMark> &out, int maxCount);
// Ties the marks to the publication they belong to: SHA-256 of the payload's
// UTF-8, in hex.
QString publDigest(const QString &payload);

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

// The texts with which the server reports a request carried out; any other
// "soobs" answer to a request is a refusal (shown as an error; raspedit-cli
// ends with 1).
QString publishedText(const QString &date);  // "Расписание на DATE опубликовано"
QString withdrawnText(const QString &date);  // "Публикация расписания на DATE отменена"
inline const QString kNoteDeletedText = QStringLiteral("Запись удалена");
// The text that reports the request of a client message carried out; empty
// for messages that are not answered with "soobs".
QString acceptedText(const QString &message);

// The client messages (without the line end).
QString conecDisp(const QString &login, const QString &password);
QString zameVDisp(const QString &login, const QString &password);
QString publlDisp(const QString &login, const QString &password, const QString &date, const QString &payload);
QString pubdeDisp(const QString &login, const QString &password, const QString &date);
QString zameDDisp(const QString &login, const QString &password, const QString &key);
// "publZDisp" + login + VT + password + VT + date + ";" + publDigest of the
// payload just published + ";" + publMarksJson. Answered "soobs" +
// markedText(date) when stored.
QString publZDisp(const QString &login, const QString &password, const QString &date, const QString &digest,
                  const QList<PublMark> &marks);
QString markedText(const QString &date); // "Замены на DATE отмечены"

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
    static constexpr int kReplyTimeoutMs = 5000;
    static constexpr int kReplyLimitMs = 8000;
    static constexpr int kSettleMs = 350;
    static constexpr int kPollMs = 200;
    static constexpr qint64 kPollCap = 64 * 1024;

    // How the last exchange ended: Soobs the server did what was asked,
    // Declined it answered with another text (a refusal), Refused "error".
    enum class Outcome { None, Soobs, Declined, Notes, Refused, Unreachable, NoSettings, Off };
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
    // A non-empty followUp is sent after s once s is answered as carried out
    // (see above); exchangeEnded comes after the follow-up has ended.
    bool SoobsenPubl(const QString &s, const QString &followUp = {});
    // Writes one line on the open connection; a failure disconnects.
    bool soobsen(const QString &line);
    // Stops polling and disconnects; ends the exchange under way (without
    // exchangeEnded) and forgets the ones waiting their turn.
    void TCPDis();
    // One poll: handles what arrived.
    void Timer3Timer();

    bool busy() const { return m_pending != Pending::None; }
    bool connected() const { return m_sock.state() == QAbstractSocket::ConnectedState; }
    bool polling() const { return m_timer3.isActive(); }
    Outcome lastOutcome() const { return m_outcome; }
    // How the follow-up of the last exchange ended: None when none was sent,
    // Soobs when carried out, Declined, Refused or Unreachable otherwise.
    Outcome lastFollowUpOutcome() const { return m_followUpOutcome; }
    QTimer &timer3() { return m_timer3; }

    // The messages of this client's settings.
    QString loginText() const { return m_st.settings.sEdit3; }
    QString passwordText() const { return m_st.settings.sEdit4; }

signals:
    // For Rct_SoobPokaz: kind is Prompt::Info for the server's text of a
    // request carried out and the missing-settings texts, Prompt::Error for
    // an unreachable server, refused rights and the server's refusals.
    void message(const QString &text, int kind);
    void labZamet(const QString &text); // status of the notes panel
    void notesWanted();                 // "zameV": LoadZamet
    void exchangeEnded(raspedit::DispatcherClient::Outcome outcome);

private:
    enum class Pending { None, Refresh, Send, FollowUp };
    struct Queued
    {
        std::optional<QString> message; // nullopt: a refresh
        QString followUp;
    };
    bool connectNow();
    void handle(const QString &text);
    void finish(Outcome o);
    // Stops polling and disconnects, leaving the exchange to its caller.
    void dropConnection();
    void endFollowUp(Outcome followUp);
    void failExchange();
    void startQueued();
    // Whether the gathered bytes are a reply that cannot grow any more.
    static bool replyWhole(const QByteArray &r);
    // Whether they may still become a reply (fewer than five letters of one).
    static bool replyBeginning(const QByteArray &r);
    static constexpr int kMaxQueued = 8;

    ProgramState &m_st;
    QTcpSocket m_sock;
    QTimer m_timer3;
    QElapsedTimer m_sinceSend;
    QElapsedTimer m_sinceData; // since the last bytes of the reply being gathered
    QByteArray m_reply;        // the reply gathered so far
    QString m_accepted;        // acceptedText of the message sent
    QString m_followUp;        // still to be sent after the message sent
    int m_pollsSinceSend = 0;
    Pending m_pending = Pending::None;
    Outcome m_outcome = Outcome::None;
    Outcome m_followUpOutcome = Outcome::None;
    QList<Queued> m_queue;
};

} // namespace raspedit
