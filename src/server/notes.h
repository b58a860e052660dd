// The notes store of the schedule server: the notes file "/zametki/data.ini"
// (one note a line, eight fields each followed by VT, lines ended by CR LF)
// read with one HTTP GET (ZaprosHTTP).
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>



namespace raspedit {

struct Note
{
    QString dat, tim, log, par, im, dolgn, message, cvet;
    // dat VT tim VT log VT par VT im VT: names the note towards the server.
    QString key() const;
    // "$" + characters 2..9 of cvet as ARGB; kNoteDefaultColour when they are
    // not eight hexadecimal digits.
    quint32 colour() const;
    bool operator==(const Note &) const = default;
};

inline constexpr quint32 kNoteDefaultColour = 0xFF0061B0;

// An ARGB colour as CSS "rgba(r,g,b,a)" (the notes panel and the web page).
QString noteColourCss(quint32 argb);

// Every line of a notes file in file order; missing fields are empty.
QList<Note> parseNotes(const QString &text);
// The notes of one date (the dd.MM.yyyy text), in file order.
QList<Note> notesOfDate(const QString &text, const QString &date);
// One line of a notes file (what the server stores).
QString noteLine(const Note &n);

// http://HOST:PORT/zametki/data.ini, the notes file of the server at host (as
// typed in the settings) with the port a "conec" reply named. The port comes
// from the network: anything but a decimal number 1..65535 gives an empty URL,
// so a reply cannot point the request (and its credentials) at another host.
QUrl notesFileUrl(const QString &host, const QString &port);

// The result of ZaprosHTTP for a failure (no connection, time-out, too big).
inline const QString kHttpError = QStringLiteral("*error*");

// One GET of the notes file. Connection and answer time-outs are 3000 ms each
// (the whole request ends after 6000 ms at the latest); the body is read as it
// arrives and a body over kMaxBody ends the request as a failure, so memory
// stays bounded whatever the peer sends. Redirects are not followed.
class NotesClient : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxBody = 2 * 1024 * 1024;
    static constexpr int kTimeoutMs = 3000;

    explicit NotesClient(QObject *parent = nullptr);
    ~NotesClient() override;

    // Starts the GET (a request still running is abandoned). finished() comes
    // later with the body of a 200 answer, "" for any other status (and for a
    // body of exactly "\n"), or "*error*" (also for an empty or invalid URL).
    void ZaprosHTTP(const QUrl &url, const QString &login, const QString &password);
    bool busy() const { return m_reply != nullptr; }

signals:
    void finished(const QString &result);

private:
    void readBody();
    void done();
    void abandon();

    QNetworkAccessManager m_nam;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_tooBig = false;
    QTimer m_deadline;
};

} // namespace raspedit
