// raspedit-server end to end on 127.0.0.1: the program's client (the CLI)
// publishes, the web page shows the day, a note posted through the form
// appears through "notes" and is deleted, wrong passwords are refused; then
// abuse (oversized message, slow sender, many connections, noise) leaves the
// server answering and its data intact.
#include "processrun.h"

#include "core/helpers.h"
#include "server/dispatcher.h"
#include "server/markup.h"
#include "server/schoolserver.h"
#include "server/webpages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPasswordDigestor>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace raspedit;
using namespace raspedit::testpeers;
using namespace Qt::StringLiterals;

namespace {

// Upper bound only: each wait ends as soon as its event arrives, so a passing run never waits this
// long, while a hung server fails the test instead of stalling it.
constexpr int kWaitMs = 20000; // generous: every wait here ends on an event

// The parts of an HTTP reply the tests look at: status code, body, and the Location and
// WWW-Authenticate headers.
struct Http
{
    int status = 0;
    QByteArray body;
    QByteArray location, challenge;
};

// Sends one request and blocks in a local event loop until the reply finishes or kWaitMs passes.
// On a timeout or a connection failure the status stays 0, so the caller's comparison fails.
Http http(const QByteArray &method, const QString &url, const QByteArray &body = {}, const QByteArray &auth = {},
          const QByteArray &origin = {})
{
    // One manager serves every call; the settings below are applied on each call.
    static QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy::NoProxy);
    // Redirects are not followed, so a 303 and its Location reach the test as sent.
    nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest req{QUrl(url)};
    if (!auth.isEmpty())
        req.setRawHeader("Authorization", auth);
    if (!origin.isEmpty())
        req.setRawHeader("Origin", origin);
    // Every request, GET included, carries the form content type the note form uses.
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *r = nam.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    // A reply that already finished will not emit finished again, so the loop is entered only for
    // one still running.
    if (!r->isFinished())
        loop.exec();
    Http h;
    h.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    h.body = r->readAll();
    h.location = r->rawHeader("Location");
    h.challenge = r->rawHeader("WWW-Authenticate");
    // The reply is owned by the static manager, so it is released here, after the loop.
    r->deleteLater();
    return h;
}

// One message on a fresh connection; the reply as it arrives (empty when the
// server closes without one).
QByteArray exchange(quint16 port, const QByteArray &line)
{
    // Blocking socket calls, so no event loop is needed.
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    // The marker text differs from any reply and from the empty result, so a failed connection
    // shows up in the comparison.
    if (!s.waitForConnected(kWaitMs))
        return "no connection";
    s.write(line + "\r\n");
    // Waits for the first chunk only; a server that closes or stays silent gives an empty result.
    if (!s.waitForReadyRead(kWaitMs))
        return {};
    QByteArray r = s.readAll();
    // A reply split over several packets is gathered as long as each next piece arrives within 200
    // ms.
    while (s.waitForReadyRead(200))
        r += s.readAll();
    return r;
}

// Starts raspedit-server on dir with free ports and reads them from its first line.
bool startServer(QProcess &p, const QString &dir, quint16 &port, quint16 &httpPort,
                 const QStringList &extra = {})
{
    // Standard error is kept apart, so only the server's standard output is scanned for the first
    // line.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 for both listeners asks the system for free ports, so parallel runs do not collide.
    p.start(QStringLiteral(RASPEDIT_SERVER),
            QStringList{u"--dir"_s, dir, u"serve"_s, u"--port"_s, u"0"_s, u"--http-port"_s, u"0"_s} + extra);
    if (!p.waitForStarted(kWaitMs))
        return false;
    QElapsedTimer t;
    t.start();
    // Polls until a whole line is buffered or kWaitMs runs out.
    while (!p.canReadLine() && t.elapsed() < kWaitMs)
        p.waitForReadyRead(200);
    const QString first = QString::fromUtf8(p.readLine());
    const QRegularExpressionMatch m =
        QRegularExpression(u"dispatcher 127\\.0\\.0\\.1:(\\d+), web http://127\\.0\\.0\\.1:(\\d+)/"_s).match(first);
    port = quint16(m.captured(1).toUInt());
    httpPort = quint16(m.captured(2).toUInt());
    // On a line of another shape both ports come out 0 and the function reports failure.
    return m.hasMatch();
}

// A day with names that must never reach the page as markup: three classes,
// three rows (the second empty), a lesson given by another teacher and one
// cancelled, each with its mark.
const QString kHostilePayload =
    u"5а$<i>6б</i>$7\"в&$||"
    u"Математика$12$Петров И.И.$Русский$14$<script>x</script>$Физика$15$Сидоров С.С.$|"
    u"$$$$$$$$$|"
    u"Русский$12$Кузнецова О.П.$Математика$14$Петров И.И.$$$$|"_s;
// Each mark holds row and column (both counted from 1, as markAt(i + 1, j + 1) reads them below),
// class name and kind. It then holds a subject and the teacher shown in the mark's title. Both
// marks name classes whose text must be escaped on the page.
const QList<PublMark> kHostileMarks = {{3, 2, u"<i>6б</i>"_s, u"замена"_s, u"Математика"_s, u"Сидоров С.С."_s},
                                       {3, 3, u"7\"в&"_s, u"снят"_s, u"Физика"_s, u"<b>Зло</b>"_s}};

// Returns true at once for a socket already closed. Otherwise it waits up to kWaitMs for the
// server to close it, and false means the server kept it open.
bool closedByServer(QTcpSocket &s)
{
    if (s.state() == QAbstractSocket::UnconnectedState)
        return true;
    return s.waitForDisconnected(kWaitMs);
}

} // namespace

// The early slots share one server process started in initTestCase and run in declaration order.
// publishReadNoteDelete republishes the day that refusals and abuseLeavesServerAnswering read.
// Several later slots build their own SchoolServer on a temporary store.
class TstSchoolServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void publishReadNoteDelete();
    void refusals();
    void abuseLeavesServerAnswering();
    void wrongPasswordsAreThrottledPerAddress();
    void accountsRefuseSeparators_data();
    void accountsRefuseSeparators();
    void oldPasswordWithSeparatorIsExplained();
    void dayPageHeaderNamesTheWeekday_data();
    void dayPageHeaderNamesTheWeekday();
    void publishedSubstitutionsAreMarked();
    void marksRequestRefusals();
    void marksFollowTheirPublication();
    void marksSurviveRestart();
    void dayPageFilters_data();
    void dayPageFilters();

private:
    // Runs the CLI against the school base in m_school, the side that publishes to the server.
    Run cli(const QStringList &args) { return run(QStringLiteral(RASPEDIT_CLI), QStringList{u"--base"_s, m_school.path()} + args); }
    QString web(const QString &path) const { return u"http://127.0.0.1:%1%2"_s.arg(m_httpPort).arg(path); }
    // Writes one row of the set_1 setting through the CLI and fails the test if the CLI exits
    // non-zero.
    void setting(int row, const QString &v) { QCOMPARE(cli({u"setting"_s, u"set_1"_s, QString::number(row), v}).exitCode, 0); }
    // Reads a file under the server's data directory. A missing file gives an empty array, which
    // the tests also use to check that a file was removed.
    QByteArray fileOf(const QString &rel) const
    {
        QFile f(QDir(m_data.path()).filePath(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // m_data is the server's data directory; m_school is the school base the CLI edits and
    // publishes from.
    QTemporaryDir m_data, m_school;
    QProcess m_server;
    quint16 m_port = 0, m_httpPort = 0;
    QString m_date;
    // Basic credentials matching the account made in initTestCase. The password has a space and
    // non-ASCII letters, so both must survive the header.
    QByteArray m_auth = "Basic " + QByteArray("zavuch:сек рет").toBase64();
};

void TstSchoolServer::initTestCase()
{
    QVERIFY(m_data.isValid() && m_school.isValid());
    const QString server = QStringLiteral(RASPEDIT_SERVER);
    // The password goes in on standard input as a line, not as an argument.
    const Run add = run(server, {u"--dir"_s, m_data.path(), u"add-user"_s, u"zavuch"_s, u"--name"_s, u"Иванова И. И."_s,
                                 u"--post"_s, u"Завуч"_s},
                        QStringLiteral("сек рет\n").toUtf8());
    QCOMPARE(add.exitCode, 0);
    // The account file must hold neither the password itself nor its base64.
    QVERIFY(!fileOf(u"accounts.json"_s).contains("сек рет"));
    QVERIFY(!fileOf(u"accounts.json"_s).contains(QByteArray("сек рет").toBase64()));
    // A login with ";" is refused with exit code 1.
    QCOMPARE(run(server, {u"--dir"_s, m_data.path(), u"add-user"_s, u"bad;login"_s}, "x\n").exitCode, 1);

    // The low connection limit is what abuseLeavesServerAnswering pushes past with 40 sockets, and
    // the idle timeout closes its slow sender.
    QVERIFY(startServer(m_server, m_data.path(), m_port, m_httpPort,
                        {u"--idle-timeout"_s, u"1000"_s, u"--max-connections"_s, u"20"_s}));

    // demo fills the school base. The first day file by name gives the date used below, with
    // ".ini" cut off.
    QCOMPARE(cli({u"demo"_s}).exitCode, 0);
    const QStringList days = QDir(m_school.filePath(u"r_data"_s)).entryList({u"*.ini"_s}, QDir::Files, QDir::Name);
    QVERIFY(!days.isEmpty());
    m_date = days.first().chopped(4);
    // Rows 3 to 7 point the CLI at this server: host, dispatcher port, login, password and a final
    // flag set to 1.
    setting(3, u"127.0.0.1"_s);
    setting(4, QString::number(m_port));
    setting(5, u"zavuch"_s);
    setting(6, u"сек рет"_s);
    setting(7, u"1"_s);
}

void TstSchoolServer::cleanupTestCase()
{
    // terminate asks the server to stop, and a clean shutdown must end in a normal exit with code
    // 0.
    m_server.terminate();
    QVERIFY(m_server.waitForFinished(kWaitMs));
    QCOMPARE(m_server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_server.exitCode(), 0);
    const QByteArray err = m_server.readAllStandardError();
    // Any sanitizer report or runtime error message on the server's standard error fails the run.
    QVERIFY2(!err.contains("Sanitizer") && !err.contains("runtime error"), err.constData());
}

void TstSchoolServer::publishReadNoteDelete()
{
    // The first CLI publish; the reply text is the confirmation for this date.
    Run r = cli({u"publish"_s, m_date});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromUtf8(r.out), u"Расписание на "_s + m_date + u" опубликовано\n"_s);

    Http h = http("GET", web(u"/"_s));
    QCOMPARE(h.status, 200);
    // The index page links to the published day.
    QVERIFY(h.body.contains(("/day/" + m_date).toUtf8()));
    h = http("GET", web(u"/day/"_s + m_date));
    QCOMPARE(h.status, 200);
    const QString page = QString::fromUtf8(h.body);
    // The classes and the lessons of the saved day, as "day show" reads it.
    const QJsonObject dayJson = QJsonDocument::fromJson(cli({u"day"_s, u"show"_s, m_date}).out).object();
    QVERIFY(page.contains(u"<th>5а</th>"_s) && page.contains(u"<th>11а</th>"_s));
    QVERIFY2(page.contains(u"<div class=\"ur\">Русский</div>"_s), qPrintable(page.left(300)));
    QVERIFY(!dayJson.isEmpty());
    // k=0 picks the first class by its place, so only the column of "5а" is left and "6а"
    // disappears.
    h = http("GET", web(u"/day/"_s + m_date + u"?k=0"_s));
    QVERIFY(QString::fromUtf8(h.body).contains(u"<th>5а</th>"_s) && !QString::fromUtf8(h.body).contains(u"<th>6а</th>"_s));

    // A note through the form, with markup and an attempt at a script.
    const QByteArray form = "text=" + QUrl::toPercentEncoding(u"*Собрание* в 15:00\nзал _№2_ <script>alert(1)</script>"_s) +
                            "&cvet=" + QUrl::toPercentEncoding(u"$FF2E7D32"_s);
    // The Origin header is the server's own address; a foreign origin gets 403 in refusals.
    // Without credentials the form gets 401 and a Basic challenge.
    h = http("POST", web(u"/day/"_s + m_date + u"/zametka"_s), form, {}, web({}).toUtf8());
    QCOMPARE(h.status, 401);
    QVERIFY(h.challenge.startsWith("Basic"));
    h = http("POST", web(u"/day/"_s + m_date + u"/zametka"_s), form, m_auth, web({}).toUtf8());
    // Once accepted, the post answers 303 to the day page's notes anchor.
    QCOMPARE(h.status, 303);
    QCOMPARE(h.location, ("/day/" + m_date + "#zametki").toUtf8());
    h = http("GET", web(u"/day/"_s + m_date));
    QVERIFY(h.body.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    QVERIFY(!h.body.contains("<script>"));
    QVERIFY(h.body.contains("<b>Собрание</b>"));

    // The CLI's notes command returns the day's notes as a JSON array, including the rendered html
    // and the key used for deletion.
    r = cli({u"notes"_s, m_date});
    QCOMPARE(r.exitCode, 0);
    QJsonArray notes = QJsonDocument::fromJson(r.out).array();
    QCOMPARE(notes.size(), 1);
    const QJsonObject n = notes[0].toObject();
    QCOMPARE(n[u"im"_s].toString(), u"Иванова И. И."_s);
    QCOMPARE(n[u"dolgn"_s].toString(), u"Завуч"_s);
    QCOMPARE(n[u"log"_s].toString(), u"zavuch"_s);
    QCOMPARE(n[u"cvet"_s].toString(), u"$FF2E7D32"_s);
    // The newline became "<br>", the marks became tags and the script text stayed escaped.
    QCOMPARE(n[u"html"_s].toString(), u"<b>Собрание</b> в 15:00<br>зал <i>№2</i> &lt;script&gt;alert(1)&lt;/script&gt;"_s);

    // Deleting it as the notes panel does.
    ProgramState st;
    st.settings.sEdit2 = st.settings.clientHost = u"127.0.0.1"_s;
    st.settings.sEdit5 = QString::number(m_port);
    st.settings.clientPort = m_port;
    st.settings.sEdit3 = u"zavuch"_s;
    st.settings.sEdit4 = u"сек рет"_s;
    st.settings.sCheckBox1 = true;
    DispatcherClient c(st);
    QSignalSpy said(&c, &DispatcherClient::message);
    QSignalSpy ended(&c, &DispatcherClient::exchangeEnded);
    // The delete request carries the key the notes command gave. The client reports the answer
    // through message and ends with exchangeEnded.
    QVERIFY(c.SoobsenPubl(zameDDisp(u"zavuch"_s, u"сек рет"_s, n[u"key"_s].toString())));
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWaitMs);
    // The first message is the server's confirmation that the record was deleted.
    QCOMPARE(said.value(0).value(0).toString(), u"Запись удалена"_s);
    QCOMPARE(QJsonDocument::fromJson(cli({u"notes"_s, m_date}).out).array().size(), 0);

    r = cli({u"withdraw"_s, m_date});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromUtf8(r.out), u"Публикация расписания на "_s + m_date + u" отменена\n"_s);
    // Once withdrawn, the day page no longer exists.
    QCOMPARE(http("GET", web(u"/day/"_s + m_date)).status, 404);
    r = cli({u"withdraw"_s, m_date}); // the server refuses: the command fails
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(u"Расписание на "_s + m_date + u" не было опубликовано"_s), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(cli({u"publish"_s, m_date}).exitCode, 0); // published again for the tests below
}

void TstSchoolServer::refusals()
{
    // A wrong stored password makes publish and notes fail with exit code 1. The right one is put
    // back before the raw exchanges below.
    setting(6, u"неверный"_s);
    Run r = cli({u"publish"_s, m_date});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(u"У вас нет прав доступа к серверу расписания"_s));
    r = cli({u"notes"_s, m_date});
    QCOMPARE(r.exitCode, 1);
    setting(6, u"сек рет"_s);
    // A raw conec line is login and password after "conecDisp", split by ";". A truncated password
    // or an unknown login gives just "error".
    QCOMPARE(exchange(m_port, QStringLiteral("conecDispzavuch;сек ре").toUtf8()), QByteArray("error"));
    QCOMPARE(exchange(m_port, QStringLiteral("conecDispnobody;x").toUtf8()), QByteArray("error"));
    // When accepted, the reply starts with "conec", the server's name, its web port, a run of
    // empty fields and the login, all separated by "$".
    QVERIFY(exchange(m_port, QStringLiteral("conecDispzavuch;сек рет").toUtf8())
                .startsWith("conecraspedit-server$" + QByteArray::number(m_httpPort) + "$$$$$$$zavuch$"));

    // The notes file on the web side needs valid Basic credentials.
    QCOMPARE(http("GET", web(u"/zametki/data.ini"_s)).status, 401);
    QCOMPARE(http("GET", web(u"/zametki/data.ini"_s), {}, "Basic " + QByteArray("zavuch:x").toBase64()).status, 401);
    QCOMPARE(http("GET", web(u"/zametki/data.ini"_s), {}, m_auth).status, 200);
    QCOMPARE(http("GET", web(u"/nope"_s)).status, 404);
    // A day that does not exist and a day path with ".." both give 404.
    QCOMPARE(http("GET", web(u"/day/31.02.2026"_s)).status, 404);
    QCOMPARE(http("GET", web(u"/day/../accounts.json"_s)).status, 404);
    // An unsupported method gets 405.
    QCOMPARE(http("DELETE", web(u"/"_s)).status, 405);
    // A post whose Origin is another site gets 403 even with valid credentials, and an empty text
    // gets 400.
    QCOMPARE(http("POST", web(u"/day/"_s + m_date + u"/zametka"_s), "text=x", m_auth, "http://evil.example").status, 403);
    QCOMPARE(http("POST", web(u"/day/"_s + m_date + u"/zametka"_s), "text=", m_auth, web({}).toUtf8()).status, 400);
}

void TstSchoolServer::abuseLeavesServerAnswering()
{
    // Snapshots of the day file and, after one more note, of the notes file; both must come
    // through the abuse unchanged.
    const QByteArray dayBefore = fileOf(u"days/"_s + m_date + u".txt"_s);
    QVERIFY(!dayBefore.isEmpty());
    QCOMPARE(http("POST", web(u"/day/"_s + m_date + u"/zametka"_s), "text=stays", m_auth, web({}).toUtf8()).status, 303);
    const QByteArray notesBefore = fileOf(u"zametki/data.ini"_s);
    // A valid zameV request whose reply is just "zameV". Sent on fresh connections, it shows the
    // dispatcher still answers.
    const QByteArray good = QStringLiteral("zameVDispzavuch;сек рет;").toUtf8();

    // An oversized message: the connection is closed.
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(s.waitForConnected(kWaitMs));
        // 2 MiB after a valid prefix with no line end must make the server close the connection.
        const QByteArray big(2 * 1024 * 1024, 'x');
        s.write("publlDisp");
        s.write(big);
        QVERIFY(closedByServer(s));
    }
    // A malformed message and binary noise: dropped.
    QCOMPARE(exchange(m_port, "hello"), QByteArray());
    {
        // 256 KiB of random bytes; the fixed seed 7 gives the same noise on every run.
        QByteArray noise(256 * 1024, '\0');
        QRandomGenerator gen(7);
        for (char &ch : noise)
            ch = char(gen.bounded(256));
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(s.waitForConnected(kWaitMs));
        s.write(noise + "\r\n");
        QVERIFY(closedByServer(s));
    }
    // A slow sender does not hold the others up, and is closed when idle.
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(slow.waitForConnected(kWaitMs));
    // A partial conec line with no line end. The good request on another connection must still be
    // answered meanwhile, and the idle timeout set in initTestCase then closes this one.
    slow.write("conecDispzav");
    QCOMPARE(exchange(m_port, good), QByteArray("zameV"));
    QVERIFY(closedByServer(slow));
    // A web request that never ends its header, and one far too big.
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_httpPort);
        QVERIFY(s.waitForConnected(kWaitMs));
        // The header lacks its closing blank line, so the request never completes.
        s.write("GET / HTTP/1.1\r\nHost: x\r\n");
        QVERIFY(closedByServer(s));
    }
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_httpPort);
        QVERIFY(s.waitForConnected(kWaitMs));
        // A single header line of 600 KiB must end in the server closing the connection.
        s.write("POST /day/" + m_date.toUtf8() + "/zametka HTTP/1.1\r\nHost: x\r\nX-Pad: " + QByteArray(600 * 1024, 'a'));
        QVERIFY(closedByServer(s));
    }
    // More connections than allowed: the ones beyond are closed at once.
    {
        std::vector<std::unique_ptr<QTcpSocket>> many;
        // 40 sockets against the limit of 20 given at start.
        for (int i = 0; i < 40; ++i) {
            many.push_back(std::make_unique<QTcpSocket>());
            many.back()->connectToHost(QHostAddress::LocalHost, m_port);
            QVERIFY(many.back()->waitForConnected(kWaitMs));
        }
        int closed = 0;
        // A socket counts as closed if the server drops it within 300 ms or it is already
        // unconnected.
        for (auto &s : many)
            if (s->waitForDisconnected(300) || s->state() == QAbstractSocket::UnconnectedState)
                ++closed;
        // At least the 20 beyond the limit must be closed.
        QVERIFY2(closed >= 20, qPrintable(QString::number(closed)));
    }
    // Retried, since the places of the closed sockets may take a moment to free.
    QTRY_COMPARE_WITH_TIMEOUT(exchange(m_port, good), QByteArray("zameV"), kWaitMs);
    QCOMPARE(http("GET", web(u"/day/"_s + m_date)).status, 200);
    // The files are byte for byte the same, so nothing above reached the stored data.
    QCOMPARE(fileOf(u"days/"_s + m_date + u".txt"_s), dayBefore);
    QCOMPARE(fileOf(u"zametki/data.ini"_s), notesBefore);
    QVERIFY(m_server.state() == QProcess::Running);
}

// Uses its own SchoolServer on a temporary store, so the failures here do not lock the shared
// server out.
void TstSchoolServer::wrongPasswordsAreThrottledPerAddress()
{
    QTemporaryDir dir;
    SchoolStore store(dir.path());
    QVERIFY(store.prepare());
    QVERIFY(store.accounts().setUser(u"u"_s, u"right"_s, QString(), QString()));
    SchoolServer s(store, ServerOptions{});
    // The addresses are plain strings passed to verify, and failures are counted per address.
    QVERIFY(s.verify(u"u"_s, u"right"_s, u"10.0.0.1"_s));
    for (int i = 0; i < SchoolServer::kMaxFailures; ++i)
        QVERIFY(!s.verify(u"u"_s, u"wrong"_s, u"10.0.0.1"_s));
    QVERIFY(!s.verify(u"u"_s, u"right"_s, u"10.0.0.1"_s)); // refused without a check for a while
    // Another address is unaffected, and an unknown login fails as usual.
    QVERIFY(s.verify(u"u"_s, u"right"_s, u"10.0.0.2"_s));
    QVERIFY(!s.verify(u"nobody"_s, u"right"_s, u"10.0.0.2"_s));

    // The notes file read with a wrong password (as a workstation does whose
    // "conec" reply was garbled) never locks the address out of the dispatcher;
    // it locks only the web side after as many tries.
    WebRequest notes;
    notes.method = QHttpServerRequest::Method::Get;
    notes.url = QUrl(u"/zametki/data.ini"_s);
    notes.remote = u"10.0.0.3"_s;
    notes.authorization = "Basic " + QByteArray("u:wrong").toBase64();
    // Two tries past the limit, all refused with 401.
    for (int i = 0; i < SchoolServer::kMaxFailures + 2; ++i)
        QCOMPARE(s.webAnswer(notes).status, 401);
    // The dispatcher still accepts this address after the web failures.
    QVERIFY(s.verify(u"u"_s, u"right"_s, u"10.0.0.3"_s));
    notes.authorization = "Basic " + QByteArray("u:right").toBase64();
    QCOMPARE(s.webAnswer(notes).status, 401);
    notes.remote = u"10.0.0.4"_s;
    QCOMPARE(s.webAnswer(notes).status, 200);
    // An address locked out of the dispatcher is locked out of the web side too.
    notes.remote = u"10.0.0.1"_s;
    QCOMPARE(s.webAnswer(notes).status, 401);
}

// Each row holds a login, a password line as fed on standard input ending in "\n", and the message
// the refusal must contain.
void TstSchoolServer::accountsRefuseSeparators_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("said");
    QTest::newRow("dollar in the password") << u"a"_s << QByteArray("pa$s\n") << u"Пароль не может содержать знак «$»"_s;
    QTest::newRow("semicolon in the password") << u"a"_s << QByteArray("pa;s\n") << u"Пароль не может содержать знак «;»"_s;
    QTest::newRow("VT in the password") << u"a"_s << QByteArray("pa\vs\n") << u"Пароль не может содержать знак вертикальной табуляции"_s;
    QTest::newRow("CR in the password") << u"a"_s << QByteArray("pa\rs\n") << u"Пароль не может содержать знак возврата каретки"_s;
    QTest::newRow("dollar in the login") << u"a$b"_s << QByteArray("x\n") << u"Логин не может содержать знак «$»"_s;
    QTest::newRow("semicolon in the login") << u"a;b"_s << QByteArray("x\n") << u"Логин не может содержать знак «;»"_s;
    QTest::newRow("colon in the login") << u"a:b"_s << QByteArray("x\n") << u"Логин не может содержать знак «:»"_s;
}

void TstSchoolServer::accountsRefuseSeparators()
{
    QFETCH(QString, login);
    QFETCH(QByteArray, password);
    QFETCH(QString, said);
    QTemporaryDir dir;
    // add-user reads the password line from standard input.
    const Run r = run(QStringLiteral(RASPEDIT_SERVER), {u"--dir"_s, dir.path(), u"add-user"_s, login}, password);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    SchoolStore store(dir.path());
    QVERIFY(store.prepare());
    // The refusal leaves no account behind.
    QCOMPARE(store.accounts().size(), 0);
    // The store's own setUser refuses the same input, with the newline cut off, and reports the
    // same message.
    QVERIFY(!store.accounts().setUser(login, QString::fromUtf8(password.chopped(1)), {}, {}));
    QVERIFY2(store.accounts().error().contains(said), qPrintable(store.accounts().error()));
}

// An account made before "$" was refused: the dispatcher says what to do
// instead of sending a "conec" whose fields the password would break.
void TstSchoolServer::oldPasswordWithSeparatorIsExplained()
{
    QTemporaryDir dir;
    SchoolStore store(dir.path());
    QVERIFY(store.prepare());
    const QByteArray salt = "0123456789abcdef";
    // An account stored directly as PBKDF2 with SHA-256, 1000 iterations and a 32-byte key. Salt
    // and hash are written in base64 into the fields the account file uses.
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "pa$s", salt, 1000, 32);
    const QJsonObject user{{u"login"_s, u"old"_s}, {u"name"_s, u"old"_s}, {u"post"_s, QString()},
                           {u"salt"_s, QString::fromLatin1(salt.toBase64())}, {u"iterations"_s, 1000},
                           {u"hash"_s, QString::fromLatin1(hash.toBase64())}};
    QFile f(dir.filePath(u"accounts.json"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{u"users"_s, QJsonArray{user}}}).toJson());
    f.close();
    SchoolServer s(store, ServerOptions{});
    s.setLog({});
    // Starts true so the check below shows that answer cleared it: the connection is kept to carry
    // the explanation.
    bool drop = true;
    const QString reply = QString::fromUtf8(s.answer(u"conecDispold;pa$s"_s, u"10.0.0.9"_s, drop));
    QVERIFY(!drop);
    // The right password containing "$" is answered with a "soobs" message saying the password
    // cannot contain "$".
    QVERIFY2(reply.startsWith(u"soobsПароль не может содержать знак «$»"_s), qPrintable(reply));
    // A wrong password still gets the plain "error".
    QCOMPARE(s.answer(u"conecDispold;wrong"_s, u"10.0.0.9"_s, drop), QByteArray("error"));
}

// One row per weekday, Monday to Sunday, each with the full header the page must show.
void TstSchoolServer::dayPageHeaderNamesTheWeekday_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("header");
    QTest::newRow("Monday") << QDate(2026, 12, 7) << u"Расписание на понедельник, 07.12.2026"_s;
    QTest::newRow("Tuesday") << QDate(2026, 12, 8) << u"Расписание на вторник, 08.12.2026"_s;
    QTest::newRow("Wednesday") << QDate(2026, 12, 9) << u"Расписание на среду, 09.12.2026"_s;
    QTest::newRow("Thursday") << QDate(2026, 12, 10) << u"Расписание на четверг, 10.12.2026"_s;
    QTest::newRow("Friday") << QDate(2026, 12, 11) << u"Расписание на пятницу, 11.12.2026"_s;
    QTest::newRow("Saturday") << QDate(2026, 12, 12) << u"Расписание на субботу, 12.12.2026"_s;
    QTest::newRow("Sunday") << QDate(2026, 12, 13) << u"Расписание на воскресенье, 13.12.2026"_s;
}

void TstSchoolServer::dayPageHeaderNamesTheWeekday()
{
    QFETCH(QDate, date);
    QFETCH(QString, header);
    PublishedDay day;
    // One class and one row are enough for the page to be built.
    QVERIFY(parsePayload(u"5а$||Русский$12$Иванова$|"_s, day));
    const QString page = QString::fromUtf8(web::dayPage(date, day, {}));
    // The header links back to the index. On failure the message shows 120 characters from the
    // first "<h1>".
    QVERIFY2(page.contains(u"<h1><a href=\"/\">"_s + header + u"</a></h1>"_s), qPrintable(page.mid(page.indexOf(u"<h1>"_s), 120)));
}

// The demonstration school's Thursday: Кузнецова is away for three lessons,
// one covered by a colleague of her subject, one by another subject, one
// left open. The published day names who teaches, as "day show" derives it,
// and the page marks exactly the covered lessons.
void TstSchoolServer::publishedSubstitutionsAreMarked()
{
    const QDate today = QDate::currentDate();
    // Thursday of the current week. dayOfWeek runs from 1 for Monday, so on a Saturday (6) this
    // adds -2 and on a Monday it adds 3.
    const QString thursday = shortDate(today.addDays(4 - today.dayOfWeek()));
    // The demo school's recorded substitutions for that Thursday; the test needs at least one.
    const QJsonArray subst = QJsonDocument::fromJson(cli({u"subst"_s, u"list"_s, thursday}).out).array();
    QVERIFY(!subst.isEmpty());
    const Run r = cli({u"publish"_s, thursday});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromUtf8(r.out), u"Расписание на "_s + thursday + u" опубликовано\n"_s);
    // A clean publish prints nothing on standard error.
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));

    SchoolStore store(m_data.path());
    PublishedDay day;
    // Reads the stored publication straight from the data directory.
    QVERIFY(store.day(parseShortDate(thursday), day));
    const QJsonArray cells = QJsonDocument::fromJson(cli({u"day"_s, u"show"_s, thursday}).out).object()[u"cells"_s].toArray();
    QVERIFY(!day.rows.isEmpty() && day.rows.size() <= cells.size());
    QStringList covering;
    // For every cell, subject and teacher match "day show", and a mark exists exactly where "day
    // show" reports a substitution.
    for (int i = 0; i < day.rows.size(); ++i)
        for (int j = 0; j < day.classes.size(); ++j) {
            const QJsonObject c = cells[i].toArray()[j].toObject();
            const PublishedDay::Cell &p = day.rows[i][j];
            QCOMPARE(p.ur, c[u"ur"_s].toString());
            QCOMPARE(p.uch, c[u"uch"_s].toString());
            const PublMark *m = day.markAt(i + 1, j + 1);
            QCOMPARE(m != nullptr, c.contains(u"substitution"_s));
            if (m) {
                QCOMPARE(m->kind, c[u"substitution"_s].toString());
                QCOMPARE(m->teachers, u"Кузнецова Ольга Петровна"_s);
                // The mark names the absent teacher, and the cell's teacher is another, non-empty
                // name.
                QVERIFY(!p.uch.isEmpty() && !p.uch.contains(m->teachers));
                covering << p.uch;
            }
        }
    QCOMPARE(day.marks.size(), subst.size());
    // The covering teachers as recorded, the one of the same subject included.
    QStringList recorded;
    for (const QJsonValue &v : subst)
        recorded << v[u"teacher"_s].toString();
    // Collected row by row, the covering teachers must match the recorded list in order.
    QCOMPARE(covering, recorded);

    const QString page = QString::fromUtf8(http("GET", web(u"/day/"_s + thursday)).body);
    // There is one cell opening with class "zam" for each substitution.
    QCOMPARE(page.count(u"<td class=\"zam"_s), subst.size());
    QVERIFY(page.contains(u"<div class=\"zt\">замена (вместо Кузнецова Ольга Петровна)</div>"_s));
    // A day without substitutions has no marks.
    QVERIFY(!QString::fromUtf8(http("GET", web(u"/day/"_s + m_date)).body).contains(u"class=\"zam"_s));

    // Withdrawn, the marks go with the day.
    QCOMPARE(cli({u"withdraw"_s, thursday}).exitCode, 0);
    // The marks file for the day is removed with it.
    QVERIFY(!QFile::exists(QDir(m_data.path()).filePath(u"days/"_s + thursday + u".zameny.json"_s)));
}

// The marks are taken only from an account, for a published day, for the
// publication they were made for, and in their own shape; a refusal leaves
// the marks kept as they were.
void TstSchoolServer::marksRequestRefusals()
{
    const QString date = u"09.12.2026"_s;
    // Each line goes on a fresh dispatcher connection.
    const auto send = [this](const QString &line) { return QString::fromUtf8(exchange(m_port, line.toUtf8())); };
    // Marks sent before the day is published are refused.
    QCOMPARE(send(publZDisp(u"zavuch"_s, u"сек рет"_s, date, publDigest(kHostilePayload), kHostileMarks)),
             u"soobsРасписание на 09.12.2026 не опубликовано"_s);
    QCOMPARE(send(publlDisp(u"zavuch"_s, u"сек рет"_s, date, kHostilePayload)), u"soobs"_s + publishedText(date));
    // Once the day is published, the same marks are accepted and stored in the day's .zameny.json
    // file.
    QCOMPARE(send(publZDisp(u"zavuch"_s, u"сек рет"_s, date, publDigest(kHostilePayload), kHostileMarks)),
             u"soobs"_s + markedText(date));
    const QByteArray kept = fileOf(u"days/09.12.2026.zameny.json"_s);
    QVERIFY(!kept.isEmpty());

    // A wrong password or an unknown login gets plain "error", even with no marks.
    QCOMPARE(send(publZDisp(u"zavuch"_s, u"неверный"_s, date, publDigest(kHostilePayload), {})), u"error"_s);
    QCOMPARE(send(publZDisp(u"nobody"_s, u"сек рет"_s, date, publDigest(kHostilePayload), {})), u"error"_s);
    // A digest of other content does not match the publication, so the marks are refused.
    QCOMPARE(send(publZDisp(u"zavuch"_s, u"сек рет"_s, date, publDigest(u"другой"_s), {})),
             u"soobsОтметки замен относятся не к опубликованному расписанию на 09.12.2026"_s);
    // In the raw form, login, password and date are split by vertical tab, then the digest and the
    // JSON follow after ";". A JSON object in place of a list, or a date that does not exist, is
    // invalid data.
    QCOMPARE(send(u"publZDispzavuch\vсек рет\v09.12.2026;"_s + publDigest(kHostilePayload) + u";{\"row\":1}"_s),
             u"soobsСервер не принял отметки замен: неверные данные"_s);
    QCOMPARE(send(u"publZDispzavuch\vсек рет\v99.99.2026;x;[]"_s), u"soobsСервер не принял отметки замен: неверные данные"_s);
    // None of the refusals touched the stored marks.
    QCOMPARE(fileOf(u"days/09.12.2026.zameny.json"_s), kept);
    QCOMPARE(send(pubdeDisp(u"zavuch"_s, u"сек рет"_s, date)), u"soobs"_s + withdrawnText(date));
    // Withdrawing the day removes its marks file.
    QVERIFY(fileOf(u"days/09.12.2026.zameny.json"_s).isEmpty());
}

void TstSchoolServer::marksFollowTheirPublication()
{
    QTemporaryDir dir;
    SchoolStore store(dir.path());
    QVERIFY(store.prepare());
    const QDate d(2026, 12, 9);
    // Publishing needs no running server; the store writes the day directly.
    QVERIFY(store.publish(d, u"z"_s, kHostilePayload));
    // Marks outside the table, naming another class, or a second one of a cell are not shown.
    QList<PublMark> marks = kHostileMarks;
    // These are rejected on reading: row 4 with three rows, column 4 with three classes, a class
    // name other than the one in that column, and a second mark for cell (3, 2), where only the
    // first is kept.
    marks << PublMark{4, 1, u"5а"_s, u"замена"_s, u"x"_s, u"y"_s} << PublMark{1, 4, u"8а"_s, u"замена"_s, u"x"_s, u"y"_s}
          << PublMark{1, 1, u"6б"_s, u"замена"_s, u"x"_s, u"y"_s} << PublMark{3, 2, u"<i>6б</i>"_s, u"снят"_s, u"x"_s, u"y"_s};
    QVERIFY(store.setMarks(d, publDigest(kHostilePayload), marks));
    PublishedDay day;
    QVERIFY(store.day(d, day));
    // Only the original two marks remain, in order.
    QCOMPARE(day.marks, kHostileMarks);

    // Published again (the same lessons, now without substitutions): no marks.
    QVERIFY(store.publish(d, u"z"_s, kHostilePayload));
    QVERIFY(store.day(d, day));
    QVERIFY(day.marks.isEmpty());
    // An empty list drops them as well.
    QVERIFY(store.setMarks(d, publDigest(kHostilePayload), kHostileMarks));
    QVERIFY(store.setMarks(d, publDigest(kHostilePayload), {}));
    QVERIFY(store.day(d, day) && day.marks.isEmpty());
    // Marks left from another publication (a failed removal) are not shown with this one.
    QVERIFY(store.setMarks(d, publDigest(kHostilePayload), kHostileMarks));
    // Appending a row changes the day's content, so the digest stored with the marks no longer
    // matches it.
    QFile f(QDir(dir.path()).filePath(u"days/09.12.2026.txt"_s));
    QVERIFY(f.open(QIODevice::Append));
    f.write("Физика$1$А$Физика$2$Б$Физика$3$В$|");
    f.close();
    QVERIFY(store.day(d, day));
    QCOMPARE(day.rows.size(), 4);
    QVERIFY(day.marks.isEmpty());
}

// Marks stored by one run of the server are shown by the next.
void TstSchoolServer::marksSurviveRestart()
{
    QTemporaryDir dir;
    QCOMPARE(run(QStringLiteral(RASPEDIT_SERVER), {u"--dir"_s, dir.path(), u"add-user"_s, u"z"_s}, "p\n").exitCode, 0);
    const QString date = u"09.12.2026"_s;
    // Each pass starts a fresh server process on the same directory. Only the first pass publishes
    // and marks; the second only reads.
    for (int pass = 0; pass < 2; ++pass) {
        QProcess p;
        quint16 port = 0, httpPort = 0;
        QVERIFY(startServer(p, dir.path(), port, httpPort));
        if (pass == 0) {
            QCOMPARE(exchange(port, publlDisp(u"z"_s, u"p"_s, date, kHostilePayload).toUtf8()),
                     (u"soobs"_s + publishedText(date)).toUtf8());
            QCOMPARE(exchange(port, publZDisp(u"z"_s, u"p"_s, date, publDigest(kHostilePayload), kHostileMarks).toUtf8()),
                     (u"soobs"_s + markedText(date)).toUtf8());
        }
        const Http h = http("GET", u"http://127.0.0.1:%1/day/%2"_s.arg(httpPort).arg(date));
        QCOMPARE(h.status, 200);
        // Both marks show as cells whose class starts with "zam", the cancelled one as "zam
        // snyat".
        QCOMPARE(QString::fromUtf8(h.body).count(u"<td class=\"zam"_s), 2);
        p.terminate();
        QVERIFY(p.waitForFinished(kWaitMs));
    }
}

// The day narrowed by the query: by class name (or, in older links, its
// place), by teacher (a form sends spaces as "+"), both; every name from the
// publication or the query reaches the page as text only.
void TstSchoolServer::dayPageFilters_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");
    // Expected table parts: headers for the three classes with their markup, quote and ampersand
    // escaped, and the openings of the substituted and cancelled cells with their escaped titles.
    const QString th5 = u"<th>5а</th>"_s, th6 = u"<th>&lt;i&gt;6б&lt;/i&gt;</th>"_s, th7 = u"<th>7&quot;в&amp;</th>"_s;
    const QString zam = u"<td class=\"zam\" title=\"замена (вместо Сидоров С.С.)\">"_s;
    const QString snyat = u"<td class=\"zam snyat\" title=\"снят (было: Физика, &lt;b&gt;Зло&lt;/b&gt;)\">"_s;
    // For the whole day, the filter lists offer every name escaped and class links carry the name
    // percent-encoded as UTF-8. No raw tag or teacher heading appears.
    QTest::newRow("whole day") << QString()
        << QStringList{th5, th6, th7, zam, snyat, u"<option value=\"&lt;script&gt;x&lt;/script&gt;\">"_s,
                       u"<option value=\"7&quot;в&amp;\">7&quot;в&amp;</option>"_s, u"<a href=\"/day/09.12.2026?class=7%22%D0%B2%26\">"_s}
        << QStringList{u"<i>"_s, u"<script>"_s, u"<b>Зло"_s, u"Уроки учителя"_s};
    QTest::newRow("class by name") << u"class=%3Ci%3E6%D0%B1%3C%2Fi%3E"_s
        << QStringList{th6, zam, u"<option value=\"&lt;i&gt;6б&lt;/i&gt;\" selected>"_s} << QStringList{th5, th7, u"<i>"_s};
    // k counts from 0, so k=2 is the third class, the one with the cancelled lesson.
    QTest::newRow("class by its place") << u"k=2"_s << QStringList{th7, snyat} << QStringList{th5, th6};
    QTest::newRow("unknown class") << u"class=%3Cscript%3Ealert(1)%3C%2Fscript%3E"_s
        << QStringList{u"Класса «&lt;script&gt;alert(1)&lt;/script&gt;» в этом расписании нет."_s}
        << QStringList{u"<table"_s, u"<script>"_s};
    // The teacher's lessons go row by row: row 1 in one class, row 2 with no lesson shown as a
    // window spanning two columns, and row 3 in the class with the substitution mark.
    QTest::newRow("teacher, spaces as +") << u"teacher=%D0%9F%D0%B5%D1%82%D1%80%D0%BE%D0%B2+%D0%98.%D0%98."_s
        << QStringList{u"Уроки учителя <b>Петров И.И.</b>"_s,
                       u"<tr><td class=\"n\">1</td><th class=\"k\">5а</th>"_s,
                       u"<tr class=\"okno\"><td class=\"n\">2</td><td colspan=\"2\">окно</td></tr>"_s,
                       u"<tr><td class=\"n\">3</td><th class=\"k\">&lt;i&gt;6б&lt;/i&gt;</th>"_s + zam,
                       u"<option value=\"Петров И.И.\" selected>"_s}
        << QStringList{th5, u"Физика"_s, u"Кузнецова О.П.</div>"_s};
    // Limited to one class, the same teacher has only row 1, with no window row and no mark.
    QTest::newRow("teacher in a class") << u"teacher=%D0%9F%D0%B5%D1%82%D1%80%D0%BE%D0%B2%20%D0%98.%D0%98.&class=5%D0%B0"_s
        << QStringList{u"Уроки учителя <b>Петров И.И.</b> в классе <b>5а</b>"_s, u"<th class=\"k\">5а</th>"_s}
        << QStringList{u"окно"_s, zam};
    // The queried name is escaped in the heading, and that name's lesson in the published day
    // still shows.
    QTest::newRow("teacher with markup") << u"teacher=%3Cscript%3Ex%3C%2Fscript%3E"_s
        << QStringList{u"Уроки учителя <b>&lt;script&gt;x&lt;/script&gt;</b>"_s, u"Русский"_s} << QStringList{u"<script>"_s};
    // An unknown name gets a message instead of a table, with its quote and brackets escaped.
    QTest::newRow("unknown teacher") << u"teacher=%22%3E%3Cb%3E"_s
        << QStringList{u"У учителя «&quot;&gt;&lt;b&gt;» в этот день уроков нет."_s} << QStringList{u"<table"_s, u"\"><b>"_s};
}

void TstSchoolServer::dayPageFilters()
{
    QFETCH(QString, query);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, absent);
    QTemporaryDir dir;
    SchoolStore store(dir.path());
    QVERIFY(store.prepare());
    const QDate d(2026, 12, 9);
    QVERIFY(store.publish(d, u"z"_s, kHostilePayload));
    QVERIFY(store.setMarks(d, publDigest(kHostilePayload), kHostileMarks));
    SchoolServer s(store, ServerOptions{});
    s.setLog({});
    WebRequest r;
    r.method = QHttpServerRequest::Method::Get;
    // StrictMode keeps the percent-encoded query as written and makes malformed input fail
    // isValid.
    r.url = QUrl(u"/day/09.12.2026"_s + (query.isEmpty() ? QString() : u"?"_s + query), QUrl::StrictMode);
    QVERIFY(r.url.isValid());
    const WebReply rep = s.webAnswer(r);
    QCOMPARE(rep.status, 200);
    const QString page = QString::fromUtf8(rep.body);
    // Only the part before the notes section is checked, so note content cannot meet or break the
    // expectations.
    const QString table = page.left(page.indexOf(u"<section class=\"notes\""_s));
    for (const QString &t : shown)
        QVERIFY2(table.contains(t), qPrintable(t));
    for (const QString &t : absent)
        QVERIFY2(!table.contains(t), qPrintable(t));
}

QTEST_GUILESS_MAIN(TstSchoolServer)
#include "tst_schoolserver.moc"
