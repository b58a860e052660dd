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

QTEST_GUILESS_MAIN(TstServerLimits)
#include "tst_server_limits.moc"
