// raspedit-server's engine: the dispatcher protocol of the program on one TCP
// port and the web side (notes file, pages, note form) on another, both over
// the data folder of SchoolStore.
//
// Dispatcher: one message a line (UTF-8, CR LF). "conecDisp" login;password
// is answered "conec" with the HTTP port in field 1 and the caller's own login
// and password in fields 8 and 9 (the notes file is read with the same
// account); "zameVDisp" "zameV"; "publlDisp" stores the day, "publZDisp"
// the marks of its substituted lessons, "pubdeDisp" removes the day (and its
// marks), "zameDDisp" removes a note, each answered "soobs" + a Russian text; wrong credentials (and a message
// met by a full queue of password checks) are answered exactly "error"; anything else closes
// the connection without an answer.
//
// Limits: a message longer than maxMessage closes its connection; a
// connection without a complete message (dispatcher) or any data (web) for
// idleTimeoutMs is closed, any connection after maxLifetimeMs, a web one also
// when a request is not whole headerTimeoutMs after its first byte (a request
// must fit the 64 KiB read buffer: one that fills it is answered 431, or 413
// when its headers ended, and closed) and after maxRequestsPerConnection; each side accepts at most maxConnections at once,
// maxPerAddress of one address, and the last reservedSlots only for addresses
// holding none; it closes the ones beyond at once. A web client's unsent replies are capped
// (maxQueuedBytes, sendTimeoutMs).
#pragma once

#include "formtoken.h"
#include "logfilter.h"
#include "pagecache.h"
#include "passwordcheck.h"
#include "schoolstore.h"

#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

class QTcpSocket;

namespace raspedit {

struct ServerOptions
{
    QHostAddress listen = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 5100;     // dispatcher (0: any free port)
    quint16 httpPort = 8100; // web (0: any free port)
    // With both files set, the web side is served over HTTPS on httpsPort as
    // well (the plain port stays: the desktop client reads the notes file there).
    quint16 httpsPort = 8443;
    QString tlsCertFile, tlsKeyFile; // see tlsconfig.h
    int idleTimeoutMs = 10000;
    int maxLifetimeMs = 60000;
    int maxConnections = 100;
    int maxPerAddress = 10;  // connections of one address on each side
    int reservedSlots = 5;   // of maxConnections, kept for addresses holding none
    int headerTimeoutMs = 10000; // a web request's line and headers, from its first byte
    int maxRequestsPerConnection = 1000; // web: the last one is answered with "Connection: close"
    qint64 maxMessage = 1024 * 1024;
    // Replies queued for a web client beyond this stop the reading of its
    // further requests until it has taken them; a client that takes none of
    // its queued bytes for sendTimeoutMs is closed.
    qint64 maxQueuedBytes = 1024 * 1024;
    int sendTimeoutMs = 60000;
    int maxNoteChars = 1000;
    // Password checks (PBKDF2) run on this many worker threads, at most
    // maxPendingChecks waiting or running; beyond, the dispatcher answers
    // "error" and the web side 503.
    int checkThreads = 2;
    int maxPendingChecks = 64;
};

// One request of the web side as the routes see it (Qt's server has parsed
// the HTTP; everything here is still the client's).
struct WebRequest
{
    QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
    QUrl url;
    QByteArray host, origin, authorization; // header values
    QByteArray body;
    QString remote; // the client's address
    // Set when the client's password was already checked off the event loop
    // (account: the result); otherwise the routes check it themselves.
    bool checked = false;
    const Account *account = nullptr;
};

struct WebReply
{
    int status = 200;
    QByteArray body;
    QByteArray type = "text/html; charset=utf-8";
    QByteArray location;      // 303 target
    QByteArray allow;         // 405: the methods the path takes
    bool askPassword = false; // 401 with a Basic challenge
    int retryAfter = 0;       // seconds, sent with 503
};

class LimitedTcpServer;
class WebServer;

class SchoolServer : public QObject
{
    Q_OBJECT
public:
    SchoolServer(SchoolStore &store, ServerOptions o, QObject *parent = nullptr);
    ~SchoolServer() override;

    // Listens on its ports (the HTTPS one only with a certificate and key);
    // false with error(), a Russian text, also for unusable TLS files.
    bool start();
    QString error() const { return m_error; }
    quint16 dispatcherPort() const;
    quint16 httpPort() const;
    quint16 httpsPort() const; // 0 without TLS
    const ServerOptions &options() const { return m_o; }
    SchoolStore &store() { return m_store; }

    // Where each request is told in one line (default: standard output).
    // Lines pass a LogFilter first: escaped, cut, and limited per address.
    void setLog(std::function<void(const QString &)> fn) { m_log = std::move(fn); }
    void log(const QString &line) const;
    void setLogClock(LogFilter::Clock clock) { m_logFilter.setClock(std::move(clock)); }

    // The dispatcher's answer to one message line; drop: close without answer.
    // Checks the password on this thread; the server's own connections check
    // it on the worker threads of passwordChecker() instead.
    QByteArray answer(const QString &line, const QString &peer, bool &drop);
    // The web side's answer to one request (see WebRequest::checked).
    WebReply webAnswer(const WebRequest &r);
    // The login and password the answer to r would check: false when it
    // checks none (no route that takes them, no Basic credentials).
    bool webCredentials(const WebRequest &r, QString &login, QString &password);
    PasswordChecker &passwordChecker() { return m_checker; }
    // The account of login and password, or nullptr. After kMaxFailures wrong
    // passwords for one login from one address within a minute, that login is
    // refused from there without checking (each check costs a PBKDF2
    // derivation); an address with many wrong passwords has its checks spaced
    // out (LoginGuard). Wrong passwords on the web side (the notes file, the
    // note form) lock only the web side, so a workstation reading the notes
    // with a stale password never locks itself out of publishing.
    enum class Side { Dispatcher, Web };
    const Account *verify(const QString &login, const QString &password, const QString &peer,
                          Side side = Side::Dispatcher);
    static constexpr int kMaxFailures = 10;

private:
    void armLogFlush(qint64 ms) const;
    // One dispatcher message split into its fields.
    struct Message
    {
        QString kind, login, password, tail;
    };
    // False (logged) for a malformed message, to be dropped.
    bool parseMessage(const QString &line, const QString &peer, Message &m);
    // The answer once the password was checked: a is the account or nullptr.
    QByteArray answerChecked(const Message &m, const QString &peer, const Account *a);
    void dispatcherConnection(QTcpSocket *s);
    WebReply notes(const WebRequest &r);
    WebReply dayPage(QDate d, const WebRequest &r);
    WebReply addNote(QDate d, const WebRequest &r);
    const Account *account(const WebRequest &r);

    SchoolStore &m_store;
    ServerOptions m_o;
    QString m_error;
    LimitedTcpServer *m_tcp = nullptr;
    LimitedTcpServer *m_httpTcp = nullptr;
    LimitedTcpServer *m_httpsTcp = nullptr;
    WebServer *m_web = nullptr;
    std::function<void(const QString &)> m_log;
    mutable LogFilter m_logFilter;
    web::PageCache m_pages; // day pages, made again after a change of the store
    web::FormTokens m_formTokens; // the note form's tokens
    PasswordChecker m_checker;    // the connections' password checks
};

} // namespace raspedit
