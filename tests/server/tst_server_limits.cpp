// The school server under hostile clients on loopback: a client that never
// reads its replies, connections that hold slots without finishing a request.
// The server runs in this process; every wait spins the event loop.
#include "core/helpers.h"
#include "server/schoolserver.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace raspedit;
using namespace Qt::StringLiterals;

namespace {

// A published day of 60 classes and 8 lessons: a page of some size.
QString bigPayload()
{
    QString p;
    for (int k = 1; k <= 60; ++k)
        p += u"%1а$"_s.arg(k);
    p += u"||"_s;
    for (int row = 0; row < 8; ++row) {
        for (int k = 1; k <= 60; ++k)
            p += u"Математика$%1$Петрова Анна Сергеевна$"_s.arg(100 + k);
        p += u'|';
    }
    return p;
}

// A plain blocking-connected socket from `from` that reads nothing and keeps
// a small receive buffer, so the server's replies pile up on its side.
int rawClient(const char *from, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &a.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        return -1;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        return -1;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// True once the server has closed fd (end of stream or reset), without
// reading anything.
bool closedByPeer(int fd)
{
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

qint64 queuedOnServer(SchoolServer &s)
{
    qint64 sum = 0;
    for (QTcpSocket *t : s.findChildren<QTcpSocket *>())
        sum += t->bytesToWrite();
    return sum;
}

// One GET on a fresh connection from `from`; the status, or 0 when no answer
// came within ms.
int get(quint16 port, const QString &path, const QString &from = u"127.0.0.1"_s, int ms = 5000)
{
    QTcpSocket c;
    c.bind(QHostAddress(from));
    c.connectToHost(QHostAddress::LocalHost, port);
    QByteArray got;
    QObject::connect(&c, &QTcpSocket::readyRead, &c, [&] { got += c.readAll(); });
    QObject::connect(&c, &QTcpSocket::connected, &c, [&] {
        c.write("GET " + path.toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n");
    });
    QElapsedTimer t;
    t.start();
    while (!got.contains("\r\n\r\n") && t.elapsed() < ms)
        QTest::qWait(10);
    return got.startsWith("HTTP/1.1 ") ? got.mid(9, 3).toInt() : 0;
}

struct Fixture
{
    QTemporaryDir dir;
    SchoolStore store{dir.path()};
    QDate day = QDate(2026, 3, 2);
    std::unique_ptr<SchoolServer> server;
    QStringList log;

    bool start(ServerOptions o)
    {
        if (!store.prepare() || !store.publish(day, u"zavuch"_s, bigPayload()))
            return false;
        o.port = 0;
        o.httpPort = 0;
        server = std::make_unique<SchoolServer>(store, o);
        server->setLog([this](const QString &l) { log << l; });
        return server->start();
    }
    QByteArray dayPath() const { return "/day/" + shortDate(day).toUtf8(); }
};

} // namespace

class TstServerLimits : public QObject
{
    Q_OBJECT
private slots:
    void neverReadingClientIsBoundedAndClosed();
    void slowClientsOfOneAddressLeaveRoomForOthers();
    void httpConnectionHandling_data();
    void httpConnectionHandling();
};

void TstServerLimits::neverReadingClientIsBoundedAndClosed()
{
    Fixture f;
    ServerOptions o;
    o.sendTimeoutMs = 1000;
    o.idleTimeoutMs = 30000; // neither of these may be what closes it
    o.maxLifetimeMs = 60000;
    QVERIFY(f.start(o));
    const quint16 port = f.server->httpPort();
    QCOMPARE(get(port, QString::fromUtf8(f.dayPath())), 200);

    const int fd = rawClient("127.0.0.1", port);
    QVERIFY(fd >= 0);
    const QByteArray req = "GET " + f.dayPath() + " HTTP/1.1\r\nHost: x\r\n\r\n";
    qint64 most = 0;
    bool closed = false;
    QElapsedTimer t;
    t.start();
    // Requests as fast as they are taken for 2 s, then silence: the
    // connection must be closed within the send time-out after that.
    while (!closed && t.elapsed() < 6000) {
        if (t.elapsed() < 2000)
            for (int i = 0; i < 5; ++i)
                if (::send(fd, req.constData(), size_t(req.size()), MSG_NOSIGNAL) < 0)
                    break;
        QTest::qWait(5);
        most = std::max(most, queuedOnServer(*f.server));
        closed = closedByPeer(fd);
    }
    ::close(fd);
    QVERIFY2(most <= 3 * o.maxQueuedBytes, qPrintable(QString::number(most)));
    QVERIFY2(closed, qPrintable(QString::number(most)));
    QVERIFY(f.log.join(u'\n').contains(u"replies not taken"_s));
    QCOMPARE(get(port, u"/"_s), 200);
}

// Many connections from 127.0.0.1 that trickle an unfinished request (web)
// or never end a message (dispatcher) hold neither side against 127.0.0.2;
// the web ones are closed by the header time-out though they keep sending,
// and a dispatcher connection answered "error" again and again by its lifetime.
void TstServerLimits::slowClientsOfOneAddressLeaveRoomForOthers()
{
    Fixture f;
    ServerOptions o;
    o.maxConnections = 20;
    o.headerTimeoutMs = 1000;
    o.maxLifetimeMs = 2500;
    o.idleTimeoutMs = 30000;
    QVERIFY(f.start(o));
    f.store.accounts().setHashIterations(20000); // the answer is timed, not the hash
    QVERIFY(f.store.accounts().setUser(u"u"_s, u"right"_s, QString(), QString()));
    const quint16 web = f.server->httpPort(), disp = f.server->dispatcherPort();

    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < 30; ++i)
        for (const quint16 port : {web, disp}) {
            slow.push_back(std::make_unique<QTcpSocket>());
            QTcpSocket *s = slow.back().get();
            QObject::connect(s, &QTcpSocket::connected, s, [s, port, web] {
                s->write(port == web ? "GET / HTTP/1.1\r\nHost: x\r\n" : "conecDispu;ri");
            });
            s->bind(QHostAddress(u"127.0.0.1"_s));
            s->connectToHost(QHostAddress::LocalHost, port);
        }
    QTest::qWait(300);

    QElapsedTimer t;
    t.start();
    QCOMPARE(get(web, u"/"_s, u"127.0.0.2"_s, 1000), 200);
    QVERIFY(t.elapsed() < 1000);
    {
        QTcpSocket d;
        d.bind(QHostAddress(u"127.0.0.2"_s));
        d.connectToHost(QHostAddress::LocalHost, disp);
        QVERIFY(d.waitForConnected(1000));
        d.write("zameVDispu;right;\r\n");
        QByteArray got;
        QTRY_VERIFY_WITH_TIMEOUT((got += d.readAll()) == "zameV", 1000);
    }

    // The web ones keep sending a byte now and then and are closed all the same.
    QTcpSocket loop; // a dispatcher client that never stops failing
    loop.bind(QHostAddress(u"127.0.0.3"_s));
    loop.connectToHost(QHostAddress::LocalHost, disp);
    QVERIFY(loop.waitForConnected(1000));
    int openWeb = 0;
    t.restart();
    while (t.elapsed() < 4000) {
        openWeb = 0;
        for (auto &s : slow)
            if (s->state() == QAbstractSocket::ConnectedState && s->peerPort() == web) {
                s->write("X");
                ++openWeb;
            }
        if (loop.state() == QAbstractSocket::ConnectedState)
            loop.write("zameVDispu;wrong;\r\n");
        QTest::qWait(200);
    }
    QCOMPARE(openWeb, 0);
    QCOMPARE(loop.state(), QAbstractSocket::UnconnectedState);
    QVERIFY2(f.log.join(u'\n').contains(u"too many connections from the address"_s), qPrintable(f.log.join(u'\n')));
}

// Sends `request` on one connection and collects the answer for up to ms or
// until the server closes; closed tells which.
QByteArray rawExchange(quint16 port, const QByteArray &request, bool &closed, int ms = 1500)
{
    QTcpSocket c;
    c.connectToHost(QHostAddress::LocalHost, port);
    QByteArray got;
    QObject::connect(&c, &QTcpSocket::readyRead, &c, [&] { got += c.readAll(); });
    QObject::connect(&c, &QTcpSocket::connected, &c, [&] { c.write(request); });
    QElapsedTimer t;
    t.start();
    while (c.state() != QAbstractSocket::UnconnectedState && t.elapsed() < ms)
        QTest::qWait(10);
    got += c.readAll();
    closed = c.state() == QAbstractSocket::UnconnectedState;
    return got;
}

void TstServerLimits::httpConnectionHandling_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("answers");
    QTest::addColumn<bool>("closes"); // at once, not by a time-out
    QTest::addColumn<QByteArrayList>("headers");
    const QByteArray get = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    const QByteArray auth = "Authorization: bAsIc " + QByteArray("u:right").toBase64() + "\r\n";
    QTest::newRow("Connection: close") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") << 1
                                       << true << QByteArrayList{"HTTP/1.1 200", "\r\nConnection: close\r\n"};
    QTest::newRow("HTTP/1.0") << QByteArray("GET / HTTP/1.0\r\n\r\n") << 1 << true << QByteArrayList{"HTTP/1.1 200"};
    QTest::newRow("HTTP/1.0 keep-alive") << QByteArray("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") << 1
                                         << false << QByteArrayList{};
    QTest::newRow("keep-alive") << get << 1 << false << QByteArrayList{"\r\nReferrer-Policy: no-referrer\r\n"};
    QTest::newRow("200 pipelined") << get.repeated(200) << 200 << false << QByteArrayList{};
    QTest::newRow("request cap") << get.repeated(8) << 5 << true << QByteArrayList{"\r\nConnection: close\r\n"};
    QTest::newRow("405 Allow GET") << QByteArray("DELETE / HTTP/1.1\r\nHost: x\r\n\r\n") << 1 << false
                                   << QByteArrayList{"HTTP/1.1 405", "\r\nAllow: GET\r\n"};
    QTest::newRow("405 Allow POST") << QByteArray("GET /day/02.03.2026/zametka HTTP/1.1\r\nHost: x\r\n\r\n") << 1
                                    << false << QByteArrayList{"HTTP/1.1 405", "\r\nAllow: POST\r\n"};
    QTest::newRow("basic in any case") << "GET /zametki/data.ini HTTP/1.1\r\nHost: x\r\n" + auth + "\r\n" << 1 << false
                                       << QByteArrayList{"HTTP/1.1 200"};
}

void TstServerLimits::httpConnectionHandling()
{
    QFETCH(QByteArray, request);
    QFETCH(int, answers);
    QFETCH(bool, closes);
    QFETCH(QByteArrayList, headers);
    Fixture f;
    ServerOptions o;
    o.maxRequestsPerConnection = QTest::currentDataTag() == QByteArray("request cap") ? 5 : 1000;
    o.idleTimeoutMs = 30000;
    QVERIFY(f.start(o));
    // A light hash: the case that logs in must not wait on a full-strength
    // derivation on a busy machine (the sanitizer build runs beside others).
    f.store.accounts().setHashIterations(20000);
    QVERIFY(f.store.accounts().setUser(u"u"_s, u"right"_s, QString(), QString()));
    bool closed = false;
    const bool logsIn = request.contains("Authorization");
    const QByteArray got = rawExchange(f.server->httpPort(), request, closed, closes ? 1500 : logsIn ? 3000 : 1000);
    QCOMPARE(int(got.count("HTTP/1.1 ")), answers);
    QCOMPARE(closed, closes);
    for (const QByteArray &h : headers)
        QVERIFY2(got.contains(h), got.left(400).constData());
}

QTEST_GUILESS_MAIN(TstServerLimits)
#include "tst_server_limits.moc"
