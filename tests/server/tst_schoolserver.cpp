// raspedit-server end to end on 127.0.0.1: the program's client (the CLI)
// publishes, the web page shows the day, a note posted through the form
// appears through "notes" and is deleted, wrong passwords are refused; then
// abuse (oversized message, slow sender, many connections, noise) leaves the
// server answering and its data intact.
#include "processrun.h"

#include "server/dispatcher.h"
#include "server/markup.h"
#include "server/schoolserver.h"
#include "server/webpages.h"

#include <QDir>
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

constexpr int kWaitMs = 20000; // generous: every wait here ends on an event

struct Http
{
    int status = 0;
    QByteArray body;
    QByteArray location, challenge;
};

Http http(const QByteArray &method, const QString &url, const QByteArray &body = {}, const QByteArray &auth = {},
          const QByteArray &origin = {})
{
    static QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy::NoProxy);
    nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest req{QUrl(url)};
    if (!auth.isEmpty())
        req.setRawHeader("Authorization", auth);
    if (!origin.isEmpty())
        req.setRawHeader("Origin", origin);
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *r = nam.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    if (!r->isFinished())
        loop.exec();
    Http h;
    h.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    h.body = r->readAll();
    h.location = r->rawHeader("Location");
    h.challenge = r->rawHeader("WWW-Authenticate");
    r->deleteLater();
    return h;
}

// One message on a fresh connection; the reply as it arrives (empty when the
// server closes without one).
QByteArray exchange(quint16 port, const QByteArray &line)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(kWaitMs))
        return "no connection";
    s.write(line + "\r\n");
    if (!s.waitForReadyRead(kWaitMs))
        return {};
    QByteArray r = s.readAll();
    while (s.waitForReadyRead(200))
        r += s.readAll();
    return r;
}

bool closedByServer(QTcpSocket &s)
{
    if (s.state() == QAbstractSocket::UnconnectedState)
        return true;
    return s.waitForDisconnected(kWaitMs);
}

} // namespace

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

private:
    Run cli(const QStringList &args) { return run(QStringLiteral(RASPEDIT_CLI), QStringList{u"--base"_s, m_school.path()} + args); }
    QString web(const QString &path) const { return u"http://127.0.0.1:%1%2"_s.arg(m_httpPort).arg(path); }
    void setting(int row, const QString &v) { QCOMPARE(cli({u"setting"_s, u"set_1"_s, QString::number(row), v}).exitCode, 0); }
    QByteArray fileOf(const QString &rel) const
    {
        QFile f(QDir(m_data.path()).filePath(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_data, m_school;
    QProcess m_server;
    quint16 m_port = 0, m_httpPort = 0;
    QString m_date;
    QByteArray m_auth = "Basic " + QByteArray("zavuch:сек рет").toBase64();
};

void TstSchoolServer::initTestCase()
{
    QVERIFY(m_data.isValid() && m_school.isValid());
    const QString server = QStringLiteral(RASPEDIT_SERVER);
    const Run add = run(server, {u"--dir"_s, m_data.path(), u"add-user"_s, u"zavuch"_s, u"--name"_s, u"Иванова И. И."_s,
                                 u"--post"_s, u"Завуч"_s},
                        QStringLiteral("сек рет\n").toUtf8());
    QCOMPARE(add.exitCode, 0);
    QVERIFY(!fileOf(u"accounts.json"_s).contains("сек рет"));
    QVERIFY(!fileOf(u"accounts.json"_s).contains(QByteArray("сек рет").toBase64()));
    QCOMPARE(run(server, {u"--dir"_s, m_data.path(), u"add-user"_s, u"bad;login"_s}, "x\n").exitCode, 1);

    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start(server, {u"--dir"_s, m_data.path(), u"serve"_s, u"--port"_s, u"0"_s, u"--http-port"_s, u"0"_s,
                            u"--idle-timeout"_s, u"1000"_s, u"--max-connections"_s, u"20"_s});
    QVERIFY(m_server.waitForStarted(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), kWaitMs);
    const QString first = QString::fromUtf8(m_server.readLine());
    const QRegularExpressionMatch m =
        QRegularExpression(u"dispatcher 127\\.0\\.0\\.1:(\\d+), web http://127\\.0\\.0\\.1:(\\d+)/"_s).match(first);
    QVERIFY2(m.hasMatch(), qPrintable(first));
    m_port = quint16(m.captured(1).toUInt());
    m_httpPort = quint16(m.captured(2).toUInt());

    QCOMPARE(cli({u"demo"_s}).exitCode, 0);
    const QStringList days = QDir(m_school.filePath(u"r_data"_s)).entryList({u"*.ini"_s}, QDir::Files, QDir::Name);
    QVERIFY(!days.isEmpty());
    m_date = days.first().chopped(4);
    setting(3, u"127.0.0.1"_s);
    setting(4, QString::number(m_port));
    setting(5, u"zavuch"_s);
    setting(6, u"сек рет"_s);
    setting(7, u"1"_s);
}

void TstSchoolServer::cleanupTestCase()
{
    m_server.terminate();
    QVERIFY(m_server.waitForFinished(kWaitMs));
    QCOMPARE(m_server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_server.exitCode(), 0);
    const QByteArray err = m_server.readAllStandardError();
    QVERIFY2(!err.contains("Sanitizer") && !err.contains("runtime error"), err.constData());
}

void TstSchoolServer::publishReadNoteDelete()
{
    Run r = cli({u"publish"_s, m_date});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromUtf8(r.out), u"Расписание на "_s + m_date + u" опубликовано\n"_s);

    Http h = http("GET", web(u"/"_s));
    QCOMPARE(h.status, 200);
    QVERIFY(h.body.contains(("/day/" + m_date).toUtf8()));
    h = http("GET", web(u"/day/"_s + m_date));
    QCOMPARE(h.status, 200);
    const QString page = QString::fromUtf8(h.body);
    // The classes and the lessons of the saved day, as "day show" reads it.
    const QJsonObject dayJson = QJsonDocument::fromJson(cli({u"day"_s, u"show"_s, m_date}).out).object();
    QVERIFY(page.contains(u"<th>5а</th>"_s) && page.contains(u"<th>11а</th>"_s));
    QVERIFY2(page.contains(u"<div class=\"ur\">Русский</div>"_s), qPrintable(page.left(300)));
    QVERIFY(!dayJson.isEmpty());
    h = http("GET", web(u"/day/"_s + m_date + u"?k=0"_s));
    QVERIFY(QString::fromUtf8(h.body).contains(u"<th>5а</th>"_s) && !QString::fromUtf8(h.body).contains(u"<th>6а</th>"_s));

    // A note through the form, with markup and an attempt at a script.
    const QByteArray form = "text=" + QUrl::toPercentEncoding(u"*Собрание* в 15:00\nзал _№2_ <script>alert(1)</script>"_s) +
                            "&cvet=" + QUrl::toPercentEncoding(u"$FF2E7D32"_s);
    h = http("POST", web(u"/day/"_s + m_date + u"/zametka"_s), form);
    QCOMPARE(h.status, 401);
    QVERIFY(h.challenge.startsWith("Basic"));
    h = http("POST", web(u"/day/"_s + m_date + u"/zametka"_s), form, m_auth);
    QCOMPARE(h.status, 303);
    QCOMPARE(h.location, ("/day/" + m_date + "#zametki").toUtf8());
    h = http("GET", web(u"/day/"_s + m_date));
    QVERIFY(h.body.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    QVERIFY(!h.body.contains("<script>"));
    QVERIFY(h.body.contains("<b>Собрание</b>"));

    r = cli({u"notes"_s, m_date});
    QCOMPARE(r.exitCode, 0);
    QJsonArray notes = QJsonDocument::fromJson(r.out).array();
    QCOMPARE(notes.size(), 1);
    const QJsonObject n = notes[0].toObject();
    QCOMPARE(n[u"im"_s].toString(), u"Иванова И. И."_s);
    QCOMPARE(n[u"dolgn"_s].toString(), u"Завуч"_s);
    QCOMPARE(n[u"log"_s].toString(), u"zavuch"_s);
    QCOMPARE(n[u"cvet"_s].toString(), u"$FF2E7D32"_s);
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
    QVERIFY(c.SoobsenPubl(zameDDisp(u"zavuch"_s, u"сек рет"_s, n[u"key"_s].toString())));
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWaitMs);
    QCOMPARE(said.value(0).value(0).toString(), u"Запись удалена"_s);
    QCOMPARE(QJsonDocument::fromJson(cli({u"notes"_s, m_date}).out).array().size(), 0);

    r = cli({u"withdraw"_s, m_date});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromUtf8(r.out), u"Публикация расписания на "_s + m_date + u" отменена\n"_s);
    QCOMPARE(http("GET", web(u"/day/"_s + m_date)).status, 404);
    r = cli({u"withdraw"_s, m_date}); // the server refuses: the command fails
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(u"Расписание на "_s + m_date + u" не было опубликовано"_s), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(cli({u"publish"_s, m_date}).exitCode, 0); // published again for the tests below
}

void TstSchoolServer::refusals()
{
    setting(6, u"неверный"_s);
    Run r = cli({u"publish"_s, m_date});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(u"У вас нет прав доступа к серверу расписания"_s));
    r = cli({u"notes"_s, m_date});
    QCOMPARE(r.exitCode, 1);
    setting(6, u"сек рет"_s);
    QCOMPARE(exchange(m_port, QStringLiteral("conecDispzavuch;сек ре").toUtf8()), QByteArray("error"));
    QCOMPARE(exchange(m_port, QStringLiteral("conecDispnobody;x").toUtf8()), QByteArray("error"));
    QVERIFY(exchange(m_port, QStringLiteral("conecDispzavuch;сек рет").toUtf8())
                .startsWith("conecraspedit-server$" + QByteArray::number(m_httpPort) + "$$$$$$$zavuch$"));

    QCOMPARE(http("GET", web(u"/zametki/data.ini"_s)).status, 401);
    QCOMPARE(http("GET", web(u"/zametki/data.ini"_s), {}, "Basic " + QByteArray("zavuch:x").toBase64()).status, 401);
    QCOMPARE(http("GET", web(u"/zametki/data.ini"_s), {}, m_auth).status, 200);
    QCOMPARE(http("GET", web(u"/nope"_s)).status, 404);
    QCOMPARE(http("GET", web(u"/day/31.02.2026"_s)).status, 404);
    QCOMPARE(http("GET", web(u"/day/../accounts.json"_s)).status, 404);
    QCOMPARE(http("DELETE", web(u"/"_s)).status, 405);
    QCOMPARE(http("POST", web(u"/day/"_s + m_date + u"/zametka"_s), "text=x", m_auth, "http://evil.example").status, 403);
    QCOMPARE(http("POST", web(u"/day/"_s + m_date + u"/zametka"_s), "text=", m_auth).status, 400);
}

void TstSchoolServer::abuseLeavesServerAnswering()
{
    const QByteArray dayBefore = fileOf(u"days/"_s + m_date + u".txt"_s);
    QVERIFY(!dayBefore.isEmpty());
    QCOMPARE(http("POST", web(u"/day/"_s + m_date + u"/zametka"_s), "text=stays", m_auth).status, 303);
    const QByteArray notesBefore = fileOf(u"zametki/data.ini"_s);
    const QByteArray good = QStringLiteral("zameVDispzavuch;сек рет;").toUtf8();

    // An oversized message: the connection is closed.
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(s.waitForConnected(kWaitMs));
        const QByteArray big(2 * 1024 * 1024, 'x');
        s.write("publlDisp");
        s.write(big);
        QVERIFY(closedByServer(s));
    }
    // A malformed message and binary noise: dropped.
    QCOMPARE(exchange(m_port, "hello"), QByteArray());
    {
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
    slow.write("conecDispzav");
    QCOMPARE(exchange(m_port, good), QByteArray("zameV"));
    QVERIFY(closedByServer(slow));
    // A web request that never ends its header, and one far too big.
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_httpPort);
        QVERIFY(s.waitForConnected(kWaitMs));
        s.write("GET / HTTP/1.1\r\nHost: x\r\n");
        QVERIFY(closedByServer(s));
    }
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_httpPort);
        QVERIFY(s.waitForConnected(kWaitMs));
        s.write("POST /day/" + m_date.toUtf8() + "/zametka HTTP/1.1\r\nHost: x\r\nX-Pad: " + QByteArray(600 * 1024, 'a'));
        QVERIFY(closedByServer(s));
    }
    // More connections than allowed: the ones beyond are closed at once.
    {
        std::vector<std::unique_ptr<QTcpSocket>> many;
        for (int i = 0; i < 40; ++i) {
            many.push_back(std::make_unique<QTcpSocket>());
            many.back()->connectToHost(QHostAddress::LocalHost, m_port);
            QVERIFY(many.back()->waitForConnected(kWaitMs));
        }
        int closed = 0;
        for (auto &s : many)
            if (s->waitForDisconnected(300) || s->state() == QAbstractSocket::UnconnectedState)
                ++closed;
        QVERIFY2(closed >= 20, qPrintable(QString::number(closed)));
    }
    QTRY_COMPARE_WITH_TIMEOUT(exchange(m_port, good), QByteArray("zameV"), kWaitMs);
    QCOMPARE(http("GET", web(u"/day/"_s + m_date)).status, 200);
    QCOMPARE(fileOf(u"days/"_s + m_date + u".txt"_s), dayBefore);
    QCOMPARE(fileOf(u"zametki/data.ini"_s), notesBefore);
    QVERIFY(m_server.state() == QProcess::Running);
}

void TstSchoolServer::wrongPasswordsAreThrottledPerAddress()
{
    QTemporaryDir dir;
    SchoolStore store(dir.path());
    QVERIFY(store.prepare());
    QVERIFY(store.accounts().setUser(u"u"_s, u"right"_s, QString(), QString()));
    SchoolServer s(store, ServerOptions{});
    QVERIFY(s.verify(u"u"_s, u"right"_s, u"10.0.0.1"_s));
    for (int i = 0; i < SchoolServer::kMaxFailures; ++i)
        QVERIFY(!s.verify(u"u"_s, u"wrong"_s, u"10.0.0.1"_s));
    QVERIFY(!s.verify(u"u"_s, u"right"_s, u"10.0.0.1"_s)); // refused without a check for a while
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
    for (int i = 0; i < SchoolServer::kMaxFailures + 2; ++i)
        QCOMPARE(s.webAnswer(notes).status, 401);
    QVERIFY(s.verify(u"u"_s, u"right"_s, u"10.0.0.3"_s));
    notes.authorization = "Basic " + QByteArray("u:right").toBase64();
    QCOMPARE(s.webAnswer(notes).status, 401);
    notes.remote = u"10.0.0.4"_s;
    QCOMPARE(s.webAnswer(notes).status, 200);
    // An address locked out of the dispatcher is locked out of the web side too.
    notes.remote = u"10.0.0.1"_s;
    QCOMPARE(s.webAnswer(notes).status, 401);
}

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
    const Run r = run(QStringLiteral(RASPEDIT_SERVER), {u"--dir"_s, dir.path(), u"add-user"_s, login}, password);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    SchoolStore store(dir.path());
    QVERIFY(store.prepare());
    QCOMPARE(store.accounts().size(), 0);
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
    bool drop = true;
    const QString reply = QString::fromUtf8(s.answer(u"conecDispold;pa$s"_s, u"10.0.0.9"_s, drop));
    QVERIFY(!drop);
    QVERIFY2(reply.startsWith(u"soobsПароль не может содержать знак «$»"_s), qPrintable(reply));
    QCOMPARE(s.answer(u"conecDispold;wrong"_s, u"10.0.0.9"_s, drop), QByteArray("error"));
}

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
    QVERIFY(parsePayload(u"5а$||Русский$12$Иванова$|"_s, day));
    const QString page = QString::fromUtf8(web::dayPage(date, day, {}));
    QVERIFY2(page.contains(u"<h1><a href=\"/\">"_s + header + u"</a></h1>"_s), qPrintable(page.mid(page.indexOf(u"<h1>"_s), 120)));
}

QTEST_GUILESS_MAIN(TstSchoolServer)
#include "tst_schoolserver.moc"
