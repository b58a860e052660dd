// Password checks of the school server's connections run off its event loop:
// a flood of wrong passwords from many addresses leaves the pages answering
// at once, the answers of one connection keep their order, and a full queue
// of checks is answered "error" / 503 at once. The server runs in this
// process; every wait spins the event loop.
#include "core/helpers.h"
#include "server/schoolserver.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace raspedit;
using namespace Qt::StringLiterals;

namespace {

// A client from a given loopback address that collects all it receives.
struct Client
{
    QTcpSocket s;
    QByteArray got;
    Client(const QString &from, quint16 port, const QByteArray &send)
    {
        s.bind(QHostAddress(from));
        s.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&s, &QTcpSocket::readyRead, &s, [this] { got += s.readAll(); });
        QObject::connect(&s, &QTcpSocket::connected, &s, [this, send] { s.write(send); });
    }
};

QByteArray basic(const QString &login, const QString &password)
{
    return "Basic " + (login + u':' + password).toUtf8().toBase64();
}

QByteArray notesRequest(const QString &login, const QString &password)
{
    return "GET /zametki/data.ini HTTP/1.1\r\nHost: x\r\nAuthorization: " + basic(login, password) + "\r\n\r\n";
}

struct Fixture
{
    QTemporaryDir dir;
    SchoolStore store{dir.path()};
    std::unique_ptr<SchoolServer> server;

    bool start(int iterations, ServerOptions o = {})
    {
        if (!store.prepare())
            return false;
        store.accounts().setHashIterations(iterations);
        if (!store.accounts().setUser(u"zavuch"_s, u"right"_s, {}, {}))
            return false;
        o.port = 0;
        o.httpPort = 0;
        o.idleTimeoutMs = 60000;
        o.headerTimeoutMs = 60000;
        server = std::make_unique<SchoolServer>(store, o);
        server->setLog([](const QString &) {});
        return server->start();
    }
};

} // namespace

class TstServerAsync : public QObject
{
    Q_OBJECT
private slots:
    void wrongPasswordFloodLeavesPagesAnswering();
    void fullCheckQueueIsAnsweredAtOnce();
    void oversizedRequestIsRefusedAtOnce_data();
    void oversizedRequestIsRefusedAtOnce();
};

void TstServerAsync::wrongPasswordFloodLeavesPagesAnswering()
{
    Fixture f;
    // Each check costs tens of milliseconds here: 300 of them on the event
    // loop would hold every page for seconds.
    QVERIFY(f.start(30000));
    const quint16 tcp = f.server->dispatcherPort(), http = f.server->httpPort();

    // 30 addresses, each with one dispatcher connection sending 5 messages
    // and one web connection sending 5 requests, all with wrong passwords.
    std::vector<std::unique_ptr<Client>> flood;
    for (int a = 1; a <= 30; ++a) {
        const QString from = u"127.0.0.%1"_s.arg(10 + a);
        QByteArray lines, requests;
        for (int i = 0; i < 5; ++i) {
            lines += "conecDispzavuch;wrong" + QByteArray::number(a * 10 + i) + "\r\n";
            requests += notesRequest(u"zavuch"_s, u"wrong%1"_s.arg(a * 10 + i));
        }
        flood.push_back(std::make_unique<Client>(from, tcp, lines));
        flood.push_back(std::make_unique<Client>(from, http, requests));
    }
    const auto answered = [&flood] {
        for (size_t i = 0; i < flood.size(); i += 2)
            if (flood[i]->got.count("error") < 5 || flood[i + 1]->got.count("HTTP/1.1 401") < 5)
                return false;
        return true;
    };

    // Meanwhile the start page, again and again on one connection.
    Client page(u"127.0.0.200"_s, http, {});
    QTRY_VERIFY(page.s.state() == QAbstractSocket::ConnectedState);
    QElapsedTimer all;
    all.start();
    qint64 worst = 0;
    int pages = 0;
    while (!answered() && all.elapsed() < 60000) {
        page.got.clear();
        QElapsedTimer t;
        t.start();
        page.s.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        while (!(page.got.startsWith("HTTP/1.1 200") && page.got.contains("</html>")) && t.elapsed() < 10000)
            QTest::qWait(1);
        QVERIFY2(page.got.startsWith("HTTP/1.1 200"), page.got.left(100).constData());
        worst = std::max(worst, t.elapsed());
        ++pages;
        QTest::qWait(20);
    }
    qInfo("300 wrong passwords answered in %lld ms; %d start pages, the slowest in %lld ms", all.elapsed(), pages,
          worst);
    QVERIFY(answered());
    QVERIFY(pages >= 5);
    QVERIFY2(worst < 1000, QByteArray::number(worst).constData());
    for (size_t i = 0; i < flood.size(); i += 2) {
        QCOMPARE(flood[i]->got, QByteArray("error").repeated(5));
        QVERIFY(!flood[i + 1]->got.contains("HTTP/1.1 200"));
    }

    // The right password still gets through from an address of its own.
    Client reader(u"127.0.0.201"_s, http, notesRequest(u"zavuch"_s, u"right"_s));
    Client disp(u"127.0.0.201"_s, tcp, "zameVDispzavuch;right;\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(reader.got.contains("\r\n\r\n") && disp.got.size() >= 5, 10000);
    QVERIFY2(reader.got.startsWith("HTTP/1.1 200"), reader.got.left(100).constData());
    QCOMPARE(disp.got, QByteArray("zameV"));
}

// With the queue of checks full, further checks are not queued: the
// dispatcher answers "error" and the web side 503 with Retry-After, at
// once; a client that leaves while its check runs costs nothing more.
void TstServerAsync::fullCheckQueueIsAnsweredAtOnce()
{
    Fixture f;
    ServerOptions o;
    o.checkThreads = 1;
    o.maxPendingChecks = 1;
    QVERIFY(f.start(1500000, o)); // a check of a second or so
    const quint16 tcp = f.server->dispatcherPort(), http = f.server->httpPort();

    {
        Client leaver(u"127.0.0.2"_s, tcp, "conecDispzavuch;right\r\n");
        QTRY_COMPARE(f.server->passwordChecker().pending(), 1);
    } // gone while its check runs
    QElapsedTimer t;
    t.start();
    Client web(u"127.0.0.3"_s, http, notesRequest(u"zavuch"_s, u"right"_s));
    Client disp(u"127.0.0.4"_s, tcp, "conecDispzavuch;right\r\n");
    QTRY_VERIFY(web.got.contains("\r\n\r\n") && disp.got.size() >= 5);
    QVERIFY(f.server->passwordChecker().pending() == 1); // answered before the running check ended
    qInfo("busy answers in %lld ms", t.elapsed());
    QVERIFY2(web.got.startsWith("HTTP/1.1 503"), web.got.left(100).constData());
    QVERIFY(web.got.contains("\r\nRetry-After: "));
    QCOMPARE(disp.got, QByteArray("error"));

    // Once the queue is free the same requests are checked and answered.
    QTRY_COMPARE_WITH_TIMEOUT(f.server->passwordChecker().pending(), 0, 20000);
    Client again(u"127.0.0.3"_s, http, notesRequest(u"zavuch"_s, u"right"_s));
    QTRY_VERIFY_WITH_TIMEOUT(again.got.contains("\r\n\r\n"), 20000);
    QVERIFY2(again.got.startsWith("HTTP/1.1 200"), again.got.left(100).constData());
}

void TstServerAsync::oversizedRequestIsRefusedAtOnce_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    const QByteArray big(100 * 1024, 'a');
    QTest::newRow("headers") << "GET / HTTP/1.1\r\nHost: x\r\nX-Pad: " + big + "\r\n\r\n" << QByteArray("431");
    QTest::newRow("body") << "POST /day/02.03.2026/zametka HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                 QByteArray::number(big.size()) + "\r\n\r\n" + big
                          << QByteArray("413");
}

// A request that cannot fit the server's 64 KiB buffer is told so at once,
// not dropped silently after the header time-out.
void TstServerAsync::oversizedRequestIsRefusedAtOnce()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    Fixture f;
    QVERIFY(f.start(1000));
    QElapsedTimer t;
    t.start();
    Client c(u"127.0.0.5"_s, f.server->httpPort(), request);
    QTRY_VERIFY_WITH_TIMEOUT(c.got.contains("\r\n\r\n") || t.elapsed() > 5000, 10000);
    qInfo("answered in %lld ms", t.elapsed());
    QVERIFY2(c.got.startsWith("HTTP/1.1 " + status), c.got.left(100).constData());
    QVERIFY(t.elapsed() < 1000);
    QTRY_VERIFY_WITH_TIMEOUT(c.s.state() == QAbstractSocket::UnconnectedState, 5000);

    // A request just inside the limit is still taken.
    Client fits(u"127.0.0.6"_s, f.server->httpPort(),
                "GET / HTTP/1.1\r\nHost: x\r\nX-Pad: " + QByteArray(60 * 1024, 'a') + "\r\n\r\n");
    QTRY_VERIFY(fits.got.contains("\r\n\r\n"));
    QVERIFY2(fits.got.startsWith("HTTP/1.1 200"), fits.got.left(100).constData());
}

QTEST_MAIN(TstServerAsync)
#include "tst_server_async.moc"
