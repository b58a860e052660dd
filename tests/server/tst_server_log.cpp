// The school server's log under hostile clients: control characters in what
// a client sends are shown escaped on the line they belong to, long fields are
// cut, and a client flooding the server with wrong logins cannot grow the log
// faster than it sends (per-address limit with a summary a minute), while
// other addresses are still logged.
#include "server/logfilter.h"
#include "server/schoolserver.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace raspedit;
using namespace Qt::StringLiterals;

namespace {

bool hasControl(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f) || c == QChar(0x2028))
            return true;
    return false;
}

struct Fixture
{
    QTemporaryDir dir;
    SchoolStore store{dir.path()};
    std::unique_ptr<SchoolServer> server;
    QStringList log;
    qint64 now = 1'000'000;

    bool start()
    {
        if (!store.prepare())
            return false;
        store.accounts().setHashIterations(1000);
        if (!store.accounts().setUser(u"zavuch"_s, u"right"_s, {}, {}))
            return false;
        ServerOptions o;
        o.port = 0;
        o.httpPort = 0;
        server = std::make_unique<SchoolServer>(store, o);
        server->setLog([this](const QString &l) { log << l; });
        server->setLogClock([this] { return now; });
        return server->start();
    }

    // Sends data from the address `from` and waits until `replyBytes` have come
    // back or the server has closed the connection.
    QByteArray exchange(const QString &from, const QByteArray &data, qsizetype replyBytes)
    {
        QTcpSocket c;
        c.bind(QHostAddress(from));
        c.connectToHost(QHostAddress::LocalHost, server->dispatcherPort());
        if (!c.waitForConnected(3000))
            return {};
        c.write(data);
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < replyBytes && c.state() == QAbstractSocket::ConnectedState && t.elapsed() < 30000) {
            QTest::qWait(5);
            got += c.readAll();
        }
        got += c.readAll();
        return got;
    }
};

} // namespace

class TstServerLog : public QObject
{
    Q_OBJECT
private slots:
    void cleanLine_data();
    void cleanLine();
    void limitPerAddress();
    void hostileLoginIsOneEscapedLine();
    void floodOfWrongLoginsIsBounded();
};

void TstServerLog::cleanLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    const QString ellipsis = u"…"_s;
    QTest::newRow("plain and Cyrillic") << u"TCP 1.2.3.4 conecDisp завуч -> conec"_s
                                        << u"TCP 1.2.3.4 conecDisp завуч -> conec"_s;
    QTest::newRow("ESC CR LF tab") << u"x \x1b[2Ja\rb\nc\td"_s << u"x \\x1b[2Ja\\rb\\nc\\td"_s;
    QTest::newRow("NUL DEL C1") << QString(u"a"_s + QChar(0) + QChar(0x7f) + QChar(0x85) + QChar(0x9b) + u"b"_s)
                                << u"a\\x00\\x7f\\x85\\x9bb"_s;
    QTest::newRow("backslash") << u"a\\x1b"_s << u"a\\\\x1b"_s;
    QTest::newRow("separators, bidi") << QString(u"a"_s + QChar(0x2028) + QChar(0x202e) + u"b"_s)
                                      << u"a\\u2028\\u202eb"_s;
    QTest::newRow("emoji kept") << u"a 😀 b"_s << u"a 😀 b"_s;
    // A long word is cut to 120 shown characters, never in an escape.
    QTest::newRow("long word") << (u"TCP "_s + QString(200, u'x') + u" -> error"_s)
                               << (u"TCP "_s + QString(119, u'x') + ellipsis + u" -> error"_s);
    QTest::newRow("long word of escapes") << (u"w "_s + QString(100, QChar(0x1b)))
                                          << (u"w "_s + u"\\x1b"_s.repeated(29) + ellipsis);
    QTest::newRow("word of 120 whole") << QString(120, u'y') << QString(120, u'y');
    // A line of many words is cut to 300 shown characters.
    QTest::newRow("long line") << u"abcdefghi "_s.repeated(100)
                               << (u"abcdefghi "_s.repeated(29) + u"abcdefghi"_s + ellipsis);
}

void TstServerLog::cleanLine()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);
    const LogFilter::Limits l;
    const QString got = LogFilter::clean(line, l.maxWord, l.maxLine);
    QCOMPARE(got, shown);
    QVERIFY(got.size() <= l.maxLine);
    QVERIFY(!hasControl(got));
}

// After 20 lines of an address within a minute, its further lines are
// dropped and counted; the count is written once the minute is over, by the
// next line or by a flush. The end of a connection has a budget of its own;
// other addresses, and lines without an address, are not affected.
void TstServerLog::limitPerAddress()
{
    LogFilter f;
    qint64 now = 5000;
    f.setClock([&now] { return now; });
    QStringList out;
    const auto sink = [&out](const QString &l) { out << l; };
    QList<qint64> flushes;
    for (int i = 0; i < 100; ++i)
        if (const qint64 ms = f.write(u"HTTP 10.0.0.1 GET /x 404"_s, sink); ms >= 0)
            flushes << ms;
    QCOMPARE(out.size(), 20);
    QCOMPARE(flushes, QList<qint64>{60000}); // asked for once
    f.write(u"HTTP 10.0.0.1 closed: replies not taken"_s, sink); // its own budget
    f.write(u"HTTP 10.0.0.2 GET / 200"_s, sink);
    f.write(u"TCP 10.0.0.1 conecDisp zavuch -> conec"_s, sink); // another side of the address
    for (int i = 0; i < 30; ++i)
        f.write(u"HTTP note added by zavuch for 02.03.2026"_s, sink);
    QCOMPARE(out.size(), 20 + 3 + 30);

    now += 59999;
    QCOMPARE(f.flush(sink), qint64(60000)); // not over yet: asked again
    QCOMPARE(out.size(), 53);
    now += 1;
    out.clear();
    QCOMPARE(f.write(u"HTTP 10.0.0.1 GET /y 404"_s, sink), qint64(-1)); // a flush is still asked for
    QCOMPARE(out, (QStringList{u"HTTP 10.0.0.1: 80 lines not logged in the last minute"_s,
                               u"HTTP 10.0.0.1 GET /y 404"_s}));
    QCOMPARE(f.flush(sink), qint64(-1));

    // A flood that stops: its summary comes with the flush after the minute.
    out.clear();
    for (int i = 0; i < 25; ++i)
        f.write(u"TCP ::1 dropped: malformed message"_s, sink);
    now += 60000;
    f.flush(sink);
    QCOMPARE(out.size(), 21);
    QCOMPARE(out.last(), u"TCP ::1: 5 lines not logged in the last minute"_s);

    // Beyond the tracked addresses, the others share one count.
    LogFilter::Limits small;
    small.maxAddresses = 3;
    LogFilter g(small);
    g.setClock([&now] { return now; });
    out.clear();
    for (int a = 0; a < 100; ++a)
        g.write(u"HTTP 10.1.0.%1 GET / 404"_s.arg(a), sink);
    QCOMPARE(out.size(), 3 + 20);
    now += 60000;
    g.flush(sink);
    QCOMPARE(out.last(), u"HTTP *: 77 lines not logged in the last minute"_s);
}

// A login with ESC and CR (a dispatcher message ends at LF) is written on one
// line, escaped, and does not reach the terminal.
void TstServerLog::hostileLoginIsOneEscapedLine()
{
    Fixture f;
    QVERIFY(f.start());
    const QByteArray reply = f.exchange(u"127.0.0.1"_s, "conecDispev\x1b[2J\x1b[Hil\rFAKE;pw\r\n", 5);
    QCOMPARE(reply, QByteArray("error"));
    QCOMPARE(f.log.size(), 1);
    const QString line = f.log.first();
    QVERIFY2(!hasControl(line), qPrintable(line));
    QVERIFY2(line.startsWith(u"TCP 127.0.0.1 conecDisp ev\\x1b[2J\\x1b[Hil\\rFAKE -> error"_s), qPrintable(line));
}

// 10,000 wrong logins from one address (one login, so that the lock-out
// answers at once rather than the slow-down spacing them): a bounded number of lines and a
// summary, far fewer bytes than were sent; another address is still logged.
void TstServerLog::floodOfWrongLoginsIsBounded()
{
    Fixture f;
    QVERIFY(f.start());
    const int n = 10000;
    QByteArray flood;
    for (int i = 0; i < n; ++i)
        flood += "conecDispintruder;guess\r\n"; // one login: locked after ten, then refused at once
    const QByteArray reply = f.exchange(u"127.0.0.1"_s, flood, 5 * n);
    QCOMPARE(reply.size(), 5 * n);
    const int limit = LogFilter::Limits().perWindow;
    QVERIFY2(f.log.size() <= 2 * limit, qPrintable(QString::number(f.log.size()))); // requests, connection ends
    // Written, with a time stamp of some 30 bytes a line: far less than was sent.
    qsizetype written = 0;
    for (const QString &l : f.log)
        written += l.toUtf8().size() + 30;
    qInfo("%lld bytes sent, %lld bytes of log in %lld lines", qint64(flood.size()), qint64(written), qint64(f.log.size()));
    QVERIFY2(written * 20 < flood.size(), qPrintable(QString::number(written)));

    f.log.clear();
    QCOMPARE(f.exchange(u"127.0.0.2"_s, "conecDispzavuch;right\r\n", 5).left(5), QByteArray("conec"));
    QVERIFY2(f.log.contains(u"TCP 127.0.0.2 conecDisp zavuch -> conec"_s), qPrintable(f.log.join(u'\n')));

    // A minute later the flooding address is logged again, after the count
    // of what was dropped.
    f.now += 60000;
    f.log.clear();
    QCOMPARE(f.exchange(u"127.0.0.1"_s, "conecDispagain;x\r\n", 5), QByteArray("error"));
    const qsizetype at = f.log.indexOf(QRegularExpression(u"^TCP 127\\.0\\.0\\.1 conecDisp again -> error.*"_s));
    QVERIFY2(at > 0, qPrintable(f.log.join(u'\n')));
    const QString summary = f.log.at(at - 1);
    QVERIFY2(summary.startsWith(u"TCP 127.0.0.1: "_s) && summary.endsWith(u" lines not logged in the last minute"_s),
             qPrintable(summary));
    QVERIFY2(summary.section(u' ', 2, 2).toLongLong() >= n - limit, qPrintable(summary)); // one line per answer
}

QTEST_MAIN(TstServerLog)
#include "tst_server_log.moc"
