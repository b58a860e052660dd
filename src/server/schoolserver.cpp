// The school server: dispatcher protocol, web side, limits and the log.
#include "schoolserver.h"
#include "serverconnection_p.h"

#include "core/helpers.h"
#include "dispatcher.h"
#include "markup.h"
#include "refdata/settings.h"
#include "tlsconfig.h"
#include "webpages.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <cstdio>

namespace raspedit {


namespace {

// Vertical tab separates the fields of publlDisp, pubdeDisp, zameDDisp and publZDisp messages.
const QChar kVT(0x000B);

// Cuts to max characters first, then drops control characters such as line feeds and VT. The
// result is never longer than max and cannot break a notes line.
QString clientText(const QString &s, int max)
{
    QString r;
    for (QChar c : s.left(max))
        if (c.category() != QChar::Other_Control && c != kVT)
            r += c;
    return r;
}

// Splits at the first sep only: "a;b;c" gives "a" and "b;c", so the second part may contain
// further separators.
bool splitFirst(const QString &s, QChar sep, QString &a, QString &b)
{
    const qsizetype i = s.indexOf(sep);
    if (i < 0)
        return false;
    a = s.left(i);
    b = s.mid(i + 1);
    return true;
}

// The login and password of a Basic Authorization header value.
bool basicCredentials(const QByteArray &auth, QString &login, QString &password)
{
    // The scheme is matched without regard to case, and values over 2048 bytes are refused before
    // decoding. The split at the first ':' lets a password contain ':' but not a login.
    if (auth.size() < 6 || auth.left(6).toLower() != "basic " || auth.size() > 2048)
        return false;
    const QString pair = QString::fromUtf8(QByteArray::fromBase64(auth.mid(6).trimmed()));
    return splitFirst(pair, u':', login, password);
}

// Text replies to the dispatcher are "soobs" followed by the message in UTF-8.
QByteArray soobs(const QString &text)
{
    return (QStringLiteral("soobs") + text).toUtf8();
}

} // namespace

// The web side: every request goes through handleRequest, so each one is
// logged and anything unknown is 404.
class WebServer : public QAbstractHttpServer
{
public:
    // Parented to the server, and deleted explicitly in ~SchoolServer before its listening
    // sockets.
    explicit WebServer(SchoolServer &s) : QAbstractHttpServer(&s), m_s(s) {}

protected:
    bool handleRequest(const QHttpServerRequest &r, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &r, QTcpSocket *socket) override
    {
        // A non-zero status makes respond replace the reply with the 404 page.
        respond(Sent(r), makeResponder(r, socket), socket, 404, {});
    }

private:
    // What the reply needs of its request, kept while its password is checked.
    struct Sent
    {
        // The path is cut to 200 characters for the log line, and the Connection header is
        // lowercased so that respond can match "close" and "keep-alive" in any case.
        explicit Sent(const QHttpServerRequest &r)
            : method(int(r.method())), path(r.url().path(QUrl::FullyEncoded).left(200)),
              connection(r.value("connection").toLower()), remote(r.remoteAddress().toString())
        {
        }
        int method;
        QString path;
        QByteArray connection;
        QString remote;
    };
    void respond(const Sent &r, QHttpServerResponder &&responder, QTcpSocket *socket, int status, WebReply rep);

    SchoolServer &m_s;
};

const Account *SchoolServer::account(const WebRequest &r)
{
    // After a worker check the stored result is used; otherwise the password is checked here on
    // the event loop.
    if (r.checked)
        return r.account;
    QString login, password;
    if (!basicCredentials(r.authorization, login, password))
        return nullptr;
    // A missing or malformed Authorization header gives no account and records no failed attempt.
    return verify(login, password, r.remote, Side::Web);
}

// Decides which requests have their password checked on a worker: a GET of the notes file, or a
// note form that addNote would pass on to its password step. Every other request is answered
// directly.
bool SchoolServer::webCredentials(const WebRequest &r, QString &login, QString &password)
{
    const QString path = r.url.path();
    bool takes = false;
    if (path == QLatin1String("/zametki/data.ini")) {
        takes = r.method == QHttpServerRequest::Method::Get;
    } else if (path.startsWith(QLatin1String("/day/")) && path.endsWith(QLatin1String("/zametka")) &&
               r.method == QHttpServerRequest::Method::Post) {
        // The same order as addNote: a refused form checks no password.
        const QString date = path.mid(5).chopped(8);
        // For "/day/X/zametka", mid(5) drops "/day/" and chopped(8) drops "/zametka", leaving "X".
        // Requiring shortDate(d) == date rejects other spellings that parse to the same day.
        const QDate d = parseShortDate(date);
        takes = d.isValid() && shortDate(d) == date &&
                m_formTokens.formAllowed(r.origin, r.host, r.body, r.remote, QDateTime::currentSecsSinceEpoch());
    }
    return takes && basicCredentials(r.authorization, login, password);
}

WebReply SchoolServer::notes(const WebRequest &r)
{
    WebReply rep;
    // 401 with askPassword adds a WWW-Authenticate header, so a browser asks for the login.
    if (!account(r)) {
        rep.status = 401;
        rep.askPassword = true;
        rep.body = "401";
        rep.type = "text/plain; charset=utf-8";
        return rep;
    }
    rep.body = m_store.notesFile();
    rep.type = "text/plain; charset=utf-8";
    return rep;
}

WebReply SchoolServer::dayPage(QDate d, const WebRequest &r)
{
    WebReply rep;
    // A day page is made once for each state of the store and each query.
    const QString cacheKey = shortDate(d) + u'?' + r.url.query(QUrl::FullyEncoded);
    // The cache key is the date plus the raw query, and the store's change count is the version.
    // Any change to the store, notes included, makes the next request build the page again.
    rep.body = m_pages.find(cacheKey, m_store.changes());
    // The form token depends on the address and the time, so it is put into every answer, cached
    // or not, and never stored in the cache.
    const QByteArray token = m_formTokens.token(r.remote, QDateTime::currentSecsSinceEpoch());
    if (!rep.body.isNull()) {
        rep.body = web::withFormToken(rep.body, token);
        return rep;
    }
    PublishedDay day;
    // A date with nothing published gets a 404 page that is not cached.
    if (!m_store.day(d, day)) {
        rep.status = 404;
        rep.body = web::messagePage(QStringLiteral("Нет расписания"),
                                    QStringLiteral("Расписание на %1 не опубликовано.").arg(shortDate(d)), QStringLiteral("/"));
        return rep;
    }
    // A form sent by GET writes spaces as "+" (a "+" itself comes as "%2B").
    QString query = r.url.query(QUrl::FullyEncoded);
    // Done before QUrlQuery decodes, so "a+b" reads as "a b" while "%2B" still decodes to "+".
    query.replace(u'+', QLatin1String("%20"));
    const QUrlQuery q(query);
    const auto value = [&q](const QString &key) {
        // Every value is decoded, cut to 200 characters, stripped of control characters and
        // trimmed.
        return clientText(q.queryItemValue(key, QUrl::FullyDecoded), 200).trimmed();
    };
    web::DayFilter f{value(QStringLiteral("class")), value(QStringLiteral("teacher"))};
    // Older links name the class by its place.
    bool ok = false;
    // The place is used only when no class was named and it is a valid index: "k=abc" or "k=-1" is
    // ignored.
    const int k = value(QStringLiteral("k")).toInt(&ok);
    if (f.klass.isEmpty() && ok && k >= 0 && k < day.classes.size())
        f.klass = day.classes.at(k);
    const QList<Note> notes = notesOfDate(QString::fromUtf8(m_store.notesFile()), shortDate(d));
    rep.body = web::dayPage(d, day, notes, f);
    // The body is cached before the token is inserted, so cached pages never carry one client's
    // token.
    m_pages.insert(cacheKey, m_store.changes(), rep.body);
    rep.body = web::withFormToken(rep.body, token);
    return rep;
}

WebReply SchoolServer::addNote(QDate d, const WebRequest &r)
{
    WebReply rep;
    const QString back = QStringLiteral("/day/") + shortDate(d);
    // A form posted from another site (or without an Origin and the form's token) is refused.
    if (!m_formTokens.formAllowed(r.origin, r.host, r.body, r.remote, QDateTime::currentSecsSinceEpoch())) {
        rep.status = 403;
        rep.body = web::messagePage(QStringLiteral("Отказано"),
                                    QStringLiteral("Форма отправлена с чужой страницы или устарела: откройте страницу "
                                                   "заново и отправьте заметку ещё раз."),
                                    back);
        return rep;
    }
    const Account *a = account(r);
    if (!a) {
        rep.status = 401;
        rep.askPassword = true;
        rep.body = web::messagePage(QStringLiteral("Нужен вход"),
                                    QStringLiteral("Заметки добавляют сотрудники с учётной записью сервера."), back);
        return rep;
    }
    // The 64 KiB bound applies to the raw form body, before decoding.
    if (r.body.size() > 64 * 1024) {
        rep.status = 413;
        rep.body = web::messagePage(QStringLiteral("Слишком длинно"), QStringLiteral("Заметка слишком длинная."), back);
        return rep;
    }
    QByteArray form = r.body;
    // Form bodies write spaces as "+", so they are turned back before decoding; a literal "+"
    // arrives as %2B.
    form.replace('+', ' ');
    const QUrlQuery q(QString::fromUtf8(form));
    QString text = q.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
    // CR is removed and each line is cleaned separately, then lines are joined with "<br>", the
    // markup line break that SoobBezTegov turns back into a line feed. The joined text is cut to
    // maxNoteChars again.
    text.remove(u'\r');
    text = text.trimmed();
    const QString cvet = q.queryItemValue(QStringLiteral("cvet"), QUrl::FullyDecoded);
    QStringList lines = text.split(u'\n');
    for (QString &l : lines)
        l = clientText(l, m_o.maxNoteChars);
    text = lines.join(QStringLiteral("<br>")).left(m_o.maxNoteChars);
    // Text that is empty after cleaning, such as only blank lines, is refused with 400.
    if (text.isEmpty()) {
        rep.status = 400;
        rep.body = web::messagePage(QStringLiteral("Пустая заметка"), QStringLiteral("Напишите текст заметки."), back);
        return rep;
    }
    Note n;
    n.dat = shortDate(d);
    // tim is the server's local time of day as HH:mm.
    n.tim = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    n.log = a->login;
    n.par = QString::number(QRandomGenerator::system()->generate(), 16); // makes the key unique; no secret
    // Name and post come from the account, cut to 100 characters with control characters removed,
    // because they are written into the notes file.
    n.im = clientText(a->name, 100);
    n.dolgn = clientText(a->post, 100);
    n.message = text;
    // cvet falls back to the first palette entry; only a value equal to a palette entry is taken
    // from the form.
    n.cvet = QLatin1String(web::noteColours().first().cvet);
    for (const web::NoteColour &c : web::noteColours())
        if (cvet == QLatin1String(c.cvet))
            n.cvet = cvet;
    // When the store cannot save, the client gets 507 with the store's own error text.
    if (!m_store.addNote(n)) {
        rep.status = 507;
        rep.body = web::messagePage(QStringLiteral("Не сохранено"), m_store.error(), back);
        return rep;
    }
    log(QStringLiteral("HTTP note added by ") + a->login + QStringLiteral(" for ") + n.dat);
    // 303 sends the browser back to the day page at its notes anchor, so reloading does not post
    // the form again.
    rep.status = 303;
    rep.location = (back + QStringLiteral("#zametki")).toUtf8();
    rep.body = "";
    return rep;
}

WebReply SchoolServer::webAnswer(const WebRequest &r)
{
    const QString path = r.url.path();
    const auto method = r.method;
    const bool get = method == QHttpServerRequest::Method::Get;
    WebReply notFound;
    notFound.status = 404;
    notFound.body = web::messagePage(QStringLiteral("Не найдено"), QStringLiteral("Такой страницы нет."), QStringLiteral("/"));
    WebReply wrongMethod;
    wrongMethod.status = 405;
    wrongMethod.body = "405";
    wrongMethod.type = "text/plain; charset=utf-8";
    // The Allow header follows the path's suffix: POST for the note form, GET for everything else.
    wrongMethod.allow = path.endsWith(QLatin1String("/zametka")) ? "POST" : "GET";

    // Routes: "/" and "/day/DATE" by GET, "/zametki/data.ini" by GET, and "/day/DATE/zametka" by
    // POST. Anything else is 404.
    if (path == QLatin1String("/")) {
        if (!get)
            return wrongMethod;
        WebReply rep;
        rep.body = web::indexPage(m_store.dates());
        return rep;
    }
    if (path == QLatin1String("/zametki/data.ini"))
        return get ? notes(r) : wrongMethod;
    if (path.startsWith(QLatin1String("/day/"))) {
        QString rest = path.mid(5);
        const bool form = rest.endsWith(QLatin1String("/zametka"));
        if (form)
            rest.chop(8);
        const QDate d = parseShortDate(rest);
        // An unreadable date gives 404 before the method is looked at, so a wrong method on a bad
        // date is never 405.
        if (!d.isValid() || shortDate(d) != rest)
            return notFound;
        if (form)
            return method == QHttpServerRequest::Method::Post ? addNote(d, r) : wrongMethod;
        return get ? dayPage(d, r) : wrongMethod;
    }
    return notFound;
}

bool WebServer::handleRequest(const QHttpServerRequest &r, QTcpSocket *socket)
{
    WebRequest w;
    w.method = r.method();
    w.url = r.url();
    w.host = r.value("host");
    w.origin = r.value("origin");
    w.authorization = r.value("authorization");
    w.body = r.body();
    w.remote = r.remoteAddress().toString();
    QString login, password;
    Connection *c = Connection::of(socket);
    // With no tracked connection, or no credentials to check, the request is answered at once;
    // webAnswer may then still verify a password on the event loop.
    if (!c || !m_s.webCredentials(w, login, password)) {
        respond(Sent(r), makeResponder(r, socket), socket, 0, m_s.webAnswer(w));
        return true;
    }
    // The password is checked on a worker thread; the connection reads
    // nothing more until this request is answered. The responder writes to
    // the socket only (its request object lives as long as the socket).
    c->setChecking(true);
    // The responder is made now, while the request exists. It sits in a shared_ptr because it can
    // only be moved, while the callback must be copyable to fit in a std::function.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(r, socket));
    // The socket is the context, so nothing runs if it is destroyed first.
    m_s.passwordChecker().check(
        login, password, w.remote, LoginGuard::Side::Web, socket,
        [this, c, socket, w, responder, sent = Sent(r)](PasswordChecker::Result result, const Account *a) mutable {
            // A client that went away gets no answer, but checking is cleared either way.
            if (c->connected()) {
                WebReply rep;
                // Busy becomes 503 with Retry-After: 5.
                if (result == PasswordChecker::Result::Busy) {
                    rep.status = 503;
                    rep.retryAfter = 5;
                    rep.body = "503";
                    rep.type = "text/plain; charset=utf-8";
                } else {
                    // checked makes account() use the worker's result instead of verifying a
                    // second time.
                    w.checked = true;
                    w.account = a;
                    rep = m_s.webAnswer(w);
                }
                respond(sent, std::move(*responder), socket, 0, std::move(rep));
            }
            c->setChecking(false);
        });
    return true;
}

void WebServer::respond(const Sent &r, QHttpServerResponder &&responder, QTcpSocket *socket, int status, WebReply rep)
{
    // Only missingHandler passes a non-zero status.
    if (status != 0) {
        rep.status = status;
        rep.body = web::messagePage(QStringLiteral("Не найдено"), QStringLiteral("Такой страницы нет."), QStringLiteral("/"));
    }
    const auto code = static_cast<QHttpServerResponder::StatusCode>(rep.status);
    const QByteArray csp = "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; base-uri 'none'; "
                           "frame-ancestors 'none'";
    Connection *c = Connection::of(socket);
    // Once a reply has closed the connection, replies to requests pipelined after it are not
    // written.
    if (c && c->last)
        return;
    // HTTP/1.0 without keep-alive, "Connection: close" and the last request
    // a connection may make: answered, then closed once the reply is out.
    const QByteArray &connection = r.connection;
    // The request counter is advanced only when neither earlier condition has already made this
    // the last reply.
    const bool last = connection.contains("close") || (c && c->http10 && !connection.contains("keep-alive")) ||
                      (c && ++c->requests >= m_s.options().maxRequestsPerConnection);
    // The bytes this reply adds to the socket are measured for the connection's queued()
    // accounting.
    const qint64 before = socket->bytesToWrite();
    responder.writeStatusLine(code);
    responder.writeHeader("Content-Type", rep.type);
    // A redirect carries Location without a body, so the page headers are left out.
    if (!rep.location.isEmpty()) {
        responder.writeHeader("Location", rep.location);
    } else {
        responder.writeHeader("Content-Security-Policy", csp);
        responder.writeHeader("X-Content-Type-Options", "nosniff");
    }
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeHeader("Referrer-Policy", "no-referrer");
    if (rep.askPassword)
        responder.writeHeader("WWW-Authenticate", "Basic realm=\"raspedit\", charset=\"UTF-8\"");
    if (!rep.allow.isEmpty())
        responder.writeHeader("Allow", rep.allow);
    if (rep.retryAfter > 0)
        responder.writeHeader("Retry-After", QByteArray::number(rep.retryAfter));
    if (last)
        responder.writeHeader("Connection", "close");
    responder.writeHeader("Content-Length", QByteArray::number(rep.body.size()));
    responder.writeBody(rep.body);
    // Request methods are single-bit values in this order, so bit i names methods[i]; any other
    // value is logged as "?".
    static const char *methods[] = {"GET", "PUT", "DELETE", "POST", "HEAD", "OPTIONS", "PATCH", "CONNECT", "TRACE"};
    QString m = QStringLiteral("?");
    for (int i = 0; i < 9; ++i)
        if (r.method == (1 << i))
            m = QLatin1String(methods[i]);
    m_s.log(QStringLiteral("HTTP ") + r.remote + u' ' + m + u' ' + r.path + u' ' + QString::number(rep.status));
    if (c) {
        // The answer ends the request's header time-out; the next request's first bytes start it
        // again.
        if (c->header)
            c->header->stop();
        c->queued(socket->bytesToWrite() - before);
    }
    // disconnectFromHost closes only after the bytes already written have gone out.
    if (last) {
        if (c)
            c->last = true;
        socket->disconnectFromHost();
    }
}

SchoolServer::SchoolServer(SchoolStore &store, ServerOptions o, QObject *parent)
    : QObject(parent), m_store(store), m_o(std::move(o)),
      m_checker(store.accounts(), m_o.checkThreads, m_o.maxPendingChecks)
{
    // The default log writes each line to stdout with an ISO timestamp and flushes at once.
    m_log = [](const QString &line) {
        const QByteArray b = (QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + line + u'\n').toUtf8();
        std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
        std::fflush(stdout);
    };
}

SchoolServer::~SchoolServer()
{
    delete m_web; // before the listening sockets it was bound to
    m_web = nullptr;
}

void SchoolServer::log(const QString &line) const
{
    // write returns the milliseconds until the dropped-line summary is due, or a negative value
    // when none is pending.
    armLogFlush(m_logFilter.write(line, m_log));
}

// The summaries of dropped lines are written when their minute is over, even
// when nothing more is logged by then.
void SchoolServer::armLogFlush(qint64 ms) const
{
    // Flushing re-arms itself for as long as flush reports another summary due.
    if (ms >= 0)
        QTimer::singleShot(ms, this, [this] { armLogFlush(m_logFilter.flush(m_log)); });
}

// The three port getters give 0 before start() has created that server.
quint16 SchoolServer::dispatcherPort() const
{
    return m_tcp ? m_tcp->serverPort() : 0;
}

quint16 SchoolServer::httpPort() const
{
    return m_httpTcp ? m_httpTcp->serverPort() : 0;
}

quint16 SchoolServer::httpsPort() const
{
    return m_httpsTcp ? m_httpsTcp->serverPort() : 0;
}

bool SchoolServer::start()
{
    // Giving either file turns HTTPS on, and then both are required. TLS is loaded before any port
    // is opened, so a bad certificate fails before anything listens.
    const bool tls = !m_o.tlsCertFile.isEmpty() || !m_o.tlsKeyFile.isEmpty();
    QSslConfiguration tlsConfig;
    if (tls) {
        if (m_o.tlsCertFile.isEmpty() || m_o.tlsKeyFile.isEmpty()) {
            m_error = QStringLiteral("Для HTTPS нужны и сертификат, и закрытый ключ");
            return false;
        }
        QString warning;
        if (!loadServerTls(m_o.tlsCertFile, m_o.tlsKeyFile, tlsConfig, m_error, &warning))
            return false;
        if (!warning.isEmpty())
            log(warning);
    }
    m_tcp = new LimitedTcpServer(m_o, QStringLiteral("TCP"), this);
    // Dispatcher sockets buffer at most 64 KiB ahead of the reader.
    m_tcp->setup = [](QTcpSocket *s) { s->setReadBufferSize(64 * 1024); };
    if (!m_tcp->listen(m_o.listen, m_o.port)) {
        m_error = QStringLiteral("Порт %1 занят или недоступен: %2").arg(m_o.port).arg(m_tcp->errorString());
        return false;
    }
    connect(m_tcp, &QTcpServer::newConnection, this, [this] {
        // Every pending connection is taken, since one signal may cover several.
        while (QTcpSocket *s = m_tcp->nextPendingConnection())
            dispatcherConnection(s);
    });

    // Each web connection, plain or HTTPS: its time-outs and flow control.
    const auto webSetup = [this](QTcpSocket *s, const QString &side) {
        // Each web socket gets a Connection with an idle timer, which readyRead restarts, and a
        // lifetime timer that closes it whatever happens.
        s->setReadBufferSize(64 * 1024);
        auto *c = new Connection(s, side, this);
        auto *idle = new QTimer(c);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, c, [c, idle] {
            // While a password check runs, the idle timer restarts with its last interval instead
            // of closing.
            if (c->checking()) // waits for its password check, not for the client
                idle->start();
            else
                c->close(QStringLiteral("idle"));
        });
        idle->start(m_o.idleTimeoutMs);
        QTimer::singleShot(m_o.maxLifetimeMs, c, [c] { c->close(QStringLiteral("lifetime over")); });
        // Runs from the first byte of a request until it is answered; more
        // bytes do not restart it.
        c->header = new QTimer(c);
        c->header->setSingleShot(true);
        connect(c->header, &QTimer::timeout, c, [this, c] {
            // A held connection has complete requests waiting, so its header timer restarts
            // instead of closing it.
            if (c->held()) // its requests are whole, only not yet read
                c->header->start(m_o.headerTimeoutMs);
            else
                c->close(QStringLiteral("request not complete in time"));
        });
        // Connected before the web server's own handler: it runs first.
        connect(s, &QTcpSocket::readyRead, c, [this, s, c, idle] {
            idle->start(m_o.idleTimeoutMs);
            // If the header timer is not running, these are the first bytes of a new request. peek
            // reads the request line without consuming it: "GET / HTTP/1.0\r\n" sets http10.
            const bool fresh = !c->header->isActive();
            if (fresh) { // the first bytes of a request
                c->header->start(m_o.headerTimeoutMs);
                const QByteArray head = s->peek(512);
                const qsizetype eol = head.indexOf("\r\n");
                c->http10 = eol > 0 && head.left(eol).endsWith(" HTTP/1.0");
            }
            c->overLimit(fresh);
        });
    };
    m_httpTcp = new LimitedTcpServer(m_o, QStringLiteral("HTTP"), this);
    m_httpTcp->setup = [webSetup](QTcpSocket *s) { webSetup(s, QStringLiteral("HTTP")); };
    if (!m_httpTcp->listen(m_o.listen, m_o.httpPort)) {
        m_error = QStringLiteral("Порт %1 занят или недоступен: %2").arg(m_o.httpPort).arg(m_httpTcp->errorString());
        return false;
    }
    if (tls) {
        // The same web side over TLS; the handshake runs under the idle and
        // lifetime time-outs of the connection.
        m_httpsTcp = new LimitedTcpServer(m_o, QStringLiteral("HTTPS"), this);
        // HTTPS sockets are created as QSslSocket with the loaded configuration.
        m_httpsTcp->makeSocket = [tlsConfig](QObject *parent) {
            auto *s = new QSslSocket(parent);
            s->setSslConfiguration(tlsConfig);
            return s;
        };
        m_httpsTcp->setup = [this, webSetup](QTcpSocket *s) {
            webSetup(s, QStringLiteral("HTTPS"));
            // The static_cast holds because makeSocket made every socket of this server.
            auto *ssl = static_cast<QSslSocket *>(s);
            connect(ssl, &QAbstractSocket::errorOccurred, this, [this, ssl](QAbstractSocket::SocketError e) {
                // Only handshake and internal TLS failures are logged; ordinary disconnects are
                // not.
                if (e == QAbstractSocket::SslHandshakeFailedError || e == QAbstractSocket::SslInternalError)
                    log(QStringLiteral("HTTPS ") + ssl->peerAddress().toString() + QStringLiteral(" closed: ") +
                        ssl->errorString());
            });
            // The TLS handshake starts only after the connection's timers are in place.
            ssl->startServerEncryption();
        };
        if (!m_httpsTcp->listen(m_o.listen, m_o.httpsPort)) {
            m_error = QStringLiteral("Порт %1 занят или недоступен: %2").arg(m_o.httpsPort).arg(m_httpsTcp->errorString());
            return false;
        }
    }
    m_web = new WebServer(*this);
    // One WebServer answers both the plain and the TLS port.
    m_web->bind(m_httpTcp);
    if (m_httpsTcp)
        m_web->bind(m_httpsTcp);
    return true;
}

void SchoolServer::dispatcherConnection(QTcpSocket *s)
{
    auto *c = new Connection(s, QStringLiteral("TCP"), this);
    c->resumeWithoutData = true;
    const QString peer = c->peer();
    auto *idle = new QTimer(c);
    idle->setSingleShot(true);
    // A connection waiting for its password check is not idle.
    connect(idle, &QTimer::timeout, c, [c, idle] {
        if (c->checking())
            idle->start();
        else
            c->close(QStringLiteral("idle"));
    });
    idle->start(m_o.idleTimeoutMs);
    QTimer::singleShot(m_o.maxLifetimeMs, c, [c] { c->close(QStringLiteral("lifetime over")); });
    // buf holds the bytes read but not yet taken as lines, across readyRead calls.
    auto buf = std::make_shared<QByteArray>();
    connect(s, &QTcpSocket::readyRead, c, [this, s, c, idle, buf, peer] {
        for (;;) {
            qsizetype end;
            // One message per line, ending in LF with an optional CR. Only one line is taken per
            // pass, and only while the connection is not held.
            if (!c->held() && (end = buf->indexOf('\n')) >= 0) {
                QByteArray line = buf->left(end);
                buf->remove(0, end + 1);
                if (line.endsWith('\r'))
                    line.chop(1);
                Message m;
                // A malformed line closes the connection without a reply; parseMessage has already
                // logged it.
                if (!parseMessage(QString::fromUtf8(line), peer, m)) {
                    c->close({});
                    return;
                }
                // The check runs on a worker thread; the further lines of
                // this connection wait for its answer.
                c->setChecking(true);
                // The socket is the context, so the answer is dropped if the socket is destroyed
                // first.
                m_checker.check(m.login, m.password, peer, LoginGuard::Side::Dispatcher, s,
                                [this, s, c, idle, m, peer](PasswordChecker::Result r, const Account *a) {
                                    QByteArray reply;
                                    if (r == PasswordChecker::Result::Busy) {
                                        log(QStringLiteral("TCP ") + peer + u' ' + m.kind + u' ' + m.login.left(64) +
                                            QStringLiteral(" -> error (server busy)"));
                                        reply = "error";
                                    } else {
                                        reply = answerChecked(m, peer, a);
                                    }
                                    // Bytes are written only to a connection still open, and each
                                    // write is reported to queued().
                                    if (c->connected())
                                        c->queued(s->write(reply));
                                    idle->start(m_o.idleTimeoutMs);
                                    c->setChecking(false);
                                });
                return;
            }
            // The size check applies while the connection is held too, so a peer cannot pile up
            // data while its check runs.
            if (buf->size() > m_o.maxMessage) {
                c->close(QStringLiteral("message too long"));
                return;
            }
            // At most 64 KiB is read per round, after which the loop looks for a line again.
            if (c->held() || s->state() != QAbstractSocket::ConnectedState || s->bytesAvailable() <= 0)
                return;
            *buf += s->read(64 * 1024);
        }
    });
}

const Account *SchoolServer::verify(const QString &login, const QString &password, const QString &peer, Side side)
{
    // Lock-out per address and login, slow-down per address: see LoginGuard.
    LoginGuard &guard = m_store.accounts().guard();
    const LoginGuard::Side gside = side == Side::Web ? LoginGuard::Side::Web : LoginGuard::Side::Dispatcher;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A locked login or an address not yet allowed another try is refused without a check and
    // without a failure recorded; only a wrong password counts.
    if (guard.locked(peer, login, gside, now) || !guard.tryNow(peer, now))
        return nullptr;
    const Account *a = m_store.accounts().verify(login, password);
    if (!a)
        guard.failed(peer, login, gside, now);
    return a;
}

bool SchoolServer::parseMessage(const QString &line, const QString &peer, Message &m)
{
    // The kind is the first nine characters. conecDisp is "login;password", split at the first ';'
    // so "u1;p;q" gives password "p;q". zameVDisp needs a trailing ';'. The other four kinds are
    // login VT password VT tail.
    const QString kind = line.left(9);
    const QString rest = line.mid(9);
    QString login, password, tail;
    bool shaped = false;
    if (kind == QLatin1String("conecDisp")) {
        shaped = splitFirst(rest, u';', login, password);
    } else if (kind == QLatin1String("zameVDisp")) {
        shaped = rest.endsWith(u';') && splitFirst(rest.chopped(1), u';', login, password);
    } else if (kind == QLatin1String("publlDisp") || kind == QLatin1String("pubdeDisp") ||
               kind == QLatin1String("zameDDisp") || kind == QLatin1String("publZDisp")) {
        QString afterLogin;
        shaped = splitFirst(rest, kVT, login, afterLogin) && splitFirst(afterLogin, kVT, password, tail);
    }
    // Any other kind, or a body of the wrong shape, is malformed.
    if (!shaped) {
        log(QStringLiteral("TCP ") + peer + QStringLiteral(" dropped: malformed message"));
        return false;
    }
    m = Message{kind, login, password, tail};
    return true;
}

QByteArray SchoolServer::answer(const QString &line, const QString &peer, bool &drop)
{
    Message m;
    drop = !parseMessage(line, peer, m);
    if (drop)
        return {};
    // The synchronous path: the password is verified on the event loop before answering.
    return answerChecked(m, peer, verify(m.login, m.password, peer));
}

QByteArray SchoolServer::answerChecked(const Message &m, const QString &peer, const Account *a)
{
    const QString &kind = m.kind, &login = m.login, &password = m.password, &tail = m.tail;
    // The log line shows at most 64 characters of the login.
    const QString who = QStringLiteral("TCP ") + peer + u' ' + kind + u' ' + login.left(64);
    if (!a) {
        log(who + QStringLiteral(" -> error (wrong login or password)"));
        return "error";
    }
    if (kind == QLatin1String("conecDisp")) {
        // The reply carries the password in a "$"-separated field: an account made
        // before such passwords were refused would read the notes with a wrong one.
        if (const QString why = credentialRefusal(password, true); !why.isEmpty()) {
            log(who + QStringLiteral(" -> refused: password cannot be carried"));
            return soobs(why + QStringLiteral(". Смените пароль учётной записи на сервере."));
        }
        // Ten '$'-separated fields plus a final '$': name, HTTP port, six empty fields, login and
        // password. Port 8080 gives "conecraspedit-server$8080$$$$$$$u1$pw$". The port is always
        // the plain HTTP one, even when HTTPS is on.
        QStringList f(10);
        f[0] = QStringLiteral("raspedit-server");
        f[1] = QString::number(httpPort());
        f[8] = login;
        f[9] = password;
        log(who + QStringLiteral(" -> conec"));
        return (QStringLiteral("conec") + f.join(u'$') + u'$').toUtf8();
    }
    if (kind == QLatin1String("zameVDisp")) {
        log(who + QStringLiteral(" -> zameV"));
        return "zameV";
    }
    if (kind == QLatin1String("publlDisp")) {
        QString date, payload;
        PublishedDay day;
        // The tail must start with ';', and the date ends at the next ';', so the payload may
        // contain ';'.
        const QDate d = tail.startsWith(u';') && splitFirst(tail.mid(1), u';', date, payload) ? parseShortDate(date) : QDate();
        // Bad data is answered with a soobs text and the connection stays open.
        if (!d.isValid() || !parsePayload(payload, day)) {
            log(who + QStringLiteral(" -> refused: bad schedule"));
            return soobs(QStringLiteral("Сервер не принял расписание: неверные данные"));
        }
        if (!m_store.publish(d, login, payload)) {
            log(who + u' ' + date + QStringLiteral(" -> not saved: ") + m_store.error());
            return soobs(QStringLiteral("Сервер не смог сохранить расписание на ") + date);
        }
        log(who + u' ' + date + QStringLiteral(" -> published"));
        return soobs(publishedText(date));
    }
    if (kind == QLatin1String("publZDisp")) {
        // date;digest;marks
        QString date, afterDate, digest, json;
        QList<PublMark> marks;
        // The tail is date;digest;marks, split at the first two ';' so the marks text may contain
        // more. At most 16 × kMaxClasses marks are accepted.
        const bool ok = splitFirst(tail, u';', date, afterDate) && splitFirst(afterDate, u';', digest, json);
        const QDate d = ok ? parseShortDate(date) : QDate();
        if (!d.isValid() || !parsePublMarks(json, marks, 16 * SchoolStore::kMaxClasses)) {
            log(who + QStringLiteral(" -> refused: bad marks"));
            return soobs(QStringLiteral("Сервер не принял отметки замен: неверные данные"));
        }
        if (!m_store.setMarks(d, digest, marks)) {
            log(who + u' ' + date + QStringLiteral(" -> marks not stored: ") + m_store.error());
            return soobs(m_store.error());
        }
        log(who + u' ' + date + QStringLiteral(" -> %1 marks").arg(marks.size()));
        return soobs(markedText(date));
    }
    if (kind == QLatin1String("pubdeDisp")) {
        // The tail is the date alone; an invalid one is echoed back, cut to 20 characters.
        const QDate d = parseShortDate(tail);
        if (!d.isValid())
            return soobs(QStringLiteral("Неверная дата: ") + tail.left(20));
        const bool removed = m_store.withdraw(d);
        log(who + u' ' + tail + (removed ? QStringLiteral(" -> withdrawn") : QStringLiteral(" -> was not published")));
        return soobs(removed ? withdrawnText(tail)
                             : QStringLiteral("Расписание на ") + tail + QStringLiteral(" не было опубликовано"));
    }
    // zameDDisp
    const bool removed = m_store.deleteNote(tail);
    // parseMessage accepts only six kinds and five are handled above, so only zameDDisp gets here;
    // its tail is passed to deleteNote, and no match is answered as not found rather than as an
    // error.
    log(who + (removed ? QStringLiteral(" -> note deleted") : QStringLiteral(" -> note not found")));
    return soobs(removed ? kNoteDeletedText : QStringLiteral("Запись не найдена"));
}

} // namespace raspedit
