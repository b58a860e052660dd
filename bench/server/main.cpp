// bench_server [SECONDS] [CLIENTS]: raspedit-server on loopback (its own
// process on a temporary data folder, allowing 400 connections at once and
// the default 10 of one address; the clients connect from many loopback
// addresses 127.0.x.y so that they stay within it).
//
// Web side, SECONDS (default 2) for each of 1, 10 and 100 concurrent
// clients on keep-alive connections: requests per second and p50/p99 answer
// times of "GET /" and of "GET /day/DATE" (a published day of 60 classes x 8
// lessons), first on a fresh server and again after an abuse run of
//   - a client that sends GET /day/DATE every 4 ms and never reads;
//   - 100 slowloris connections (10 addresses, one header byte every 5 s,
//     opened again when closed);
//   - 300 wrong passwords (30 addresses x 10, on the notes file);
//   - 1 MiB of the costliest notes markup on that day (written into the
//     notes file, the day then published again so the server sees a change).
// The run lasts until the 300 wrong passwords are answered (at least 12 s,
// at most 60 s); a probe GETs "/" every 100 ms meanwhile. Once the abusers
// have gone, the bench waits until "/" answers quickly again.
//
// Then, as before, CLIENTS (default 50) clients for SECONDS each:
//   publish — each client connects, sends one "publlDisp" (a day of 11 classes
//             x 7 lessons, and then of 200 classes x 16 lessons), waits for "soobs";
//   notes   — each client GETs /zametki/data.ini (200 notes) with Basic credentials.
//
// The server's resident memory is reported idle, before and after the abuse
// run (its peak sampled every 50 ms during it) and at the end with the
// kernel's high-water mark.
#include "webload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace bench;

namespace {

const QByteArray kLogin = "bench";
const QByteArray kPassword = "bench-password";
const QByteArray kDay = "14.05.2027";

qint64 statusKb(qint64 pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Samples the server's RSS every 50 ms while it lives.
struct RssSampler
{
    explicit RssSampler(qint64 pid)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, pid] { peakKb = std::max(peakKb, statusKb(pid, "VmRSS:")); });
        timer.start(50);
    }
    QTimer timer;
    qint64 peakKb = 0;
};

QByteArray payload(int classes, int rows)
{
    QByteArray p;
    for (int j = 1; j <= classes; ++j)
        p += QByteArray::number(5 + j % 7) + "а" + QByteArray::number(j) + "$";
    p += "||";
    for (int i = 1; i <= rows; ++i) {
        for (int j = 1; j <= classes; ++j)
            p += "Математика$" + QByteArray::number(200 + j) + "$Иванова Мария Петровна$";
        p += "|";
    }
    return p;
}

QByteArray publishLine(const QByteArray &date, const QByteArray &pl)
{
    return "publlDisp" + kLogin + '\v' + kPassword + "\v;" + date + ";" + pl + "\r\n";
}

// One dispatcher exchange, waiting for the answer (at most 60 s).
QByteArray dispatcherExchange(quint16 port, const QByteArray &line)
{
    QTcpSocket s;
    s.bind(loopback(0, 9), 0);
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(5000))
        return {};
    s.write(line);
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (!got.startsWith("soobs") && got != "error" && t.elapsed() < 60000 && s.waitForReadyRead(1000))
        got += s.readAll();
    return got;
}

QByteArray noteLine(int i, const QByteArray &date, const QByteArray &message)
{
    return date + "\v08:" + QByteArray::number(10 + i % 50) + "\vbench\v" + QByteArray::number(i) +
           "\vИванова Мария\vЗавуч\v" + message + "\v$FF0061B0\v\r\n";
}

// 200 notes of about 200 bytes.
QByteArray plainNotes()
{
    QByteArray notes;
    for (int i = 0; i < 200; ++i)
        notes += noteLine(i, "09.12.2026",
                          "*Собрание* в 15:00<br>кабинет 21, http://school.example/news/" + QByteArray::number(i));
    return notes;
}

// One client of the dispatcher phases: repeats its request on a fresh
// connection until told to stop.
class Client : public QObject
{
public:
    Client(QHostAddress from, quint16 port, std::function<QByteArray(int)> request,
           std::function<bool(const QByteArray &)> done)
        : m_from(std::move(from)), m_port(port), m_request(std::move(request)), m_done(std::move(done))
    {
    }
    void start() { next(); }
    void stop()
    {
        m_stopped = true;
        if (m_sock) {
            m_sock->disconnect(this);
            m_sock->abort();
        }
    }
    int completed = 0;
    int failed = 0;

private:
    void next()
    {
        if (m_stopped)
            return;
        m_sock = std::make_unique<QTcpSocket>();
        m_got.clear();
        QTcpSocket *s = m_sock.get();
        connect(s, &QTcpSocket::connected, this, [this, s] { s->write(m_request(completed)); });
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            m_got += s->readAll();
            if (m_done(m_got)) {
                ++completed;
                s->disconnect(this);
                s->abort();
                QTimer::singleShot(0, this, [this] { next(); });
            }
        });
        connect(s, &QTcpSocket::errorOccurred, this, [this, s] {
            if (m_done(m_got))
                return;
            ++failed;
            if (qEnvironmentVariableIsSet("BENCH_DEBUG"))
                std::fprintf(stderr, "error %d after %lld bytes\n", int(s->error()), static_cast<long long>(m_got.size()));
            s->disconnect(this);
            QTimer::singleShot(20, this, [this] { next(); });
        });
        s->bind(m_from, 0);
        s->connectToHost(QHostAddress::LocalHost, m_port);
    }

    QHostAddress m_from;
    quint16 m_port;
    std::function<QByteArray(int)> m_request;
    std::function<bool(const QByteArray &)> m_done;
    std::unique_ptr<QTcpSocket> m_sock;
    QByteArray m_got;
    bool m_stopped = false;
};

struct PhaseResult
{
    double perSecond = 0;
    int failed = 0;
    qint64 peakRssKb = 0;
};

PhaseResult phase(qint64 pid, int clients, int seconds, quint16 port, std::function<QByteArray(int, int)> request,
                  std::function<bool(const QByteArray &)> done)
{
    std::vector<std::unique_ptr<Client>> cs;
    for (int i = 0; i < clients; ++i) {
        // One address each (a closed connection counts until the server has seen it go).
        cs.push_back(std::make_unique<Client>(loopback(5 + i / 250, 1 + i % 250), port,
                                              [request, i](int n) { return request(i, n); }, done));
        cs.back()->start();
    }
    RssSampler rss(pid);
    QElapsedTimer t;
    t.start();
    wait(seconds * 1000);
    const double elapsed = t.elapsed() / 1000.0;
    PhaseResult r;
    int completed = 0;
    for (auto &c : cs) {
        c->stop();
        completed += c->completed;
        r.failed += c->failed;
    }
    r.perSecond = completed / elapsed;
    r.peakRssKb = rss.peakKb;
    return r;
}

struct WebResult
{
    double perSecond = 0, p50 = 0, p99 = 0;
    int failed = 0;
    qsizetype answerBytes = 0;
    qint64 peakRssKb = 0;
};

// clients keep-alive connections from 20 addresses (at most 5 each).
WebResult webPhase(qint64 pid, int clients, int seconds, quint16 port, const QByteArray &request)
{
    RssSampler rss(pid);
    std::vector<std::unique_ptr<KeepAliveClient>> cs;
    for (int i = 0; i < clients; ++i) {
        cs.push_back(std::make_unique<KeepAliveClient>(loopback(1, 1 + i % 20), port, std::vector<QByteArray>{request}));
        cs.back()->start();
    }
    QElapsedTimer t;
    t.start();
    wait(seconds * 1000);
    const double elapsed = t.elapsed() / 1000.0;
    WebResult r;
    std::vector<qint64> all;
    for (auto &c : cs) {
        c->stop();
        all.insert(all.end(), c->latenciesNs.begin(), c->latenciesNs.end());
        r.failed += c->failed;
        r.answerBytes = std::max(r.answerBytes, c->lastAnswerBytes);
    }
    r.perSecond = double(all.size()) / elapsed;
    r.p50 = percentileMs(all, 50);
    r.p99 = percentileMs(all, 99);
    r.peakRssKb = rss.peakKb;
    wait(200); // the server sees the connections go
    return r;
}

QByteArray get(const QByteArray &path, const QByteArray &extra = {})
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

struct AbuseResult
{
    double seconds = 0;
    int wrongAnswered = 0, wrongNot401 = 0;
    QMap<int, int> wrongOther; // status (0: cut off) -> answers
    double wrongMaxMs = 0;
    double probeP50 = 0, probeP99 = 0, probeMax = 0;
    int probeFailed = 0;
    qint64 neverReaderSent = 0;
    int neverReaderClosed = 0, slowClosed = 0;
    qint64 peakRssKb = 0;
    qint64 notesBytes = 0;
    double quietAfter = 0; // seconds until "/" answered quickly again
};

AbuseResult abuse(qint64 pid, const QString &dir, quint16 port, quint16 httpPort, const QByteArray &dayPayload)
{
    AbuseResult r;
    RssSampler rss(pid);
    QElapsedTimer t;
    t.start();

    // 1 MiB of notes whose markup costs most, all on the day.
    QByteArray notes = plainNotes();
    QByteArray worst;
    for (int i = 0; i < 250; ++i)
        worst += " *x"; // marks that never pair
    for (int i = 1000; notes.size() + noteLine(i, kDay, worst).size() <= 1024 * 1024; ++i)
        notes += noteLine(i, kDay, worst);
    QSaveFile f(dir + QStringLiteral("/zametki/data.ini"));
    f.open(QIODevice::WriteOnly);
    f.write(notes);
    f.commit();
    r.notesBytes = notes.size();
    dispatcherExchange(port, publishLine(kDay, dayPayload)); // the server sees its data change

    NeverReader never(loopback(2, 1), httpPort, get("/day/" + kDay), 4);
    never.start();
    std::vector<std::unique_ptr<SlowClient>> slow;
    for (int i = 0; i < 100; ++i) {
        slow.push_back(std::make_unique<SlowClient>(loopback(2, 10 + i / 10), httpPort, 5000));
        slow.back()->start();
    }
    std::vector<std::unique_ptr<KeepAliveClient>> guessers;
    for (int a = 0; a < 30; ++a) {
        std::vector<QByteArray> tries;
        for (int k = 0; k < 10; ++k)
            tries.push_back(get("/zametki/data.ini", "Authorization: Basic " +
                                                          (kLogin + ":wrong-" + QByteArray::number(a * 10 + k)).toBase64() +
                                                          "\r\n"));
        guessers.push_back(std::make_unique<KeepAliveClient>(loopback(3, 1 + a), httpPort, tries, 0, 10));
        guessers.back()->okStatus = 401;
        guessers.back()->start();
    }
    KeepAliveClient probe(loopback(4, 1), httpPort, {get("/")}, 100);
    probe.start();

    const auto answered = [&] {
        int n = 0;
        for (auto &g : guessers)
            n += g->answered();
        return n;
    };
    while (t.elapsed() < 60000 && (t.elapsed() < 12000 || answered() < 300))
        wait(100);

    r.seconds = t.elapsed() / 1000.0;
    std::vector<qint64> wrong;
    for (auto &g : guessers) {
        g->stop();
        r.wrongAnswered += g->answered();
        r.wrongNot401 += g->failed;
        for (auto it = g->otherStatuses.cbegin(); it != g->otherStatuses.cend(); ++it)
            r.wrongOther[it.key()] += it.value();
        wrong.insert(wrong.end(), g->latenciesNs.begin(), g->latenciesNs.end());
    }
    r.wrongMaxMs = percentileMs(wrong, 100);
    probe.stop();
    r.probeP50 = percentileMs(probe.latenciesNs, 50);
    r.probeP99 = percentileMs(probe.latenciesNs, 99);
    r.probeMax = percentileMs(probe.latenciesNs, 100);
    r.probeFailed = probe.failed;
    never.stop();
    r.neverReaderSent = never.sent;
    r.neverReaderClosed = never.closedByServer;
    for (auto &s : slow) {
        s->stop();
        r.slowClosed += s->closedByServer;
    }
    r.peakRssKb = rss.peakKb;

    // Until three answers in a row of "/" take under 20 ms (at most 30 s).
    QElapsedTimer quiet;
    quiet.start();
    int fast = 0;
    while (fast < 3 && quiet.elapsed() < 30000) {
        KeepAliveClient once(loopback(4, 2), httpPort, {get("/")}, 0, 1);
        once.start();
        while (!once.finished() && quiet.elapsed() < 30000)
            wait(5);
        fast = !once.latenciesNs.empty() && once.latenciesNs.front() < 20'000'000 ? fast + 1 : 0;
        once.stop();
    }
    r.quietAfter = quiet.elapsed() / 1000.0;
    wait(1000);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 2;
    const int clients = argc > 2 ? std::clamp(atoi(argv[2]), 1, 1000) : 50;
    QTemporaryDir dir;
    const QString server = QStringLiteral(RASPEDIT_SERVER);

    QProcess add;
    add.start(server, {QStringLiteral("--dir"), dir.path(), QStringLiteral("add-user"), QString::fromLatin1(kLogin)});
    add.write(kPassword + "\n");
    add.closeWriteChannel();
    add.waitForFinished(60000);

    QFile notes(dir.filePath(QStringLiteral("zametki/data.ini")));
    notes.open(QIODevice::WriteOnly);
    notes.write(plainNotes());
    notes.close();

    // The request log goes to a file, read here only for the first line.
    const QString logPath = dir.filePath(QStringLiteral("server.log"));
    QProcess srv;
    srv.setStandardOutputFile(logPath);
    srv.start(server, {QStringLiteral("--dir"), dir.path(), QStringLiteral("serve"), QStringLiteral("--port"),
                       QStringLiteral("0"), QStringLiteral("--http-port"), QStringLiteral("0"),
                       QStringLiteral("--max-connections"), QString::number(400)});
    QString first;
    QElapsedTimer started;
    started.start();
    while (srv.waitForStarted() && first.isEmpty() && started.elapsed() < 10000) {
        wait(20);
        QFile log(logPath);
        if (log.open(QIODevice::ReadOnly))
            first = QString::fromUtf8(log.readLine());
    }
    const auto m = QRegularExpression(QStringLiteral(":(\\d+), web http://[^:]+:(\\d+)/")).match(first);
    if (!m.hasMatch()) {
        std::fprintf(stderr, "unexpected start line: %s\n", qPrintable(first));
        return 1;
    }
    const quint16 port = quint16(m.captured(1).toUInt());
    const quint16 httpPort = quint16(m.captured(2).toUInt());
    const qint64 pid = srv.processId();
    const qint64 idleRss = statusKb(pid, "VmRSS:");

    // The web side before and after the abuse run.
    const QByteArray day = payload(60, 8);
    if (!dispatcherExchange(port, publishLine(kDay, day)).startsWith("soobs")) {
        std::fprintf(stderr, "the day was not published\n");
        return 1;
    }
    const QList<QByteArray> paths = {"/", "/day/" + kDay};
    const int counts[] = {1, 10, 100};
    WebResult before[2][3], after[2][3];
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 3; ++c)
            before[p][c] = webPhase(pid, counts[c], seconds, httpPort, get(paths[p]));
    const qint64 rssBefore = statusKb(pid, "VmRSS:");
    const AbuseResult ab = abuse(pid, dir.path(), port, httpPort, day);
    const qint64 rssAfterAbuse = statusKb(pid, "VmRSS:");
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 3; ++c)
            after[p][c] = webPhase(pid, counts[c], seconds, httpPort, get(paths[p]));
    const qint64 rssAfterWeb = statusKb(pid, "VmRSS:");

    // The dispatcher and the notes file, on the plain notes again.
    {
        QSaveFile f(dir.filePath(QStringLiteral("zametki/data.ini")));
        f.open(QIODevice::WriteOnly);
        f.write(plainNotes());
        f.commit();
    }
    const auto soobs = [](const QByteArray &got) { return got.startsWith("soobs"); };
    const QByteArray small = payload(11, 7);
    const QByteArray big = payload(200, 16);
    const auto publ = [](const QByteArray &pl) {
        return [pl](int client, int n) {
            return publishLine(QByteArray::number(1 + (client + n) % 28).rightJustified(2, '0') + ".01.2027", pl);
        };
    };
    const PhaseResult p1 = phase(pid, clients, seconds, port, publ(small), soobs);
    const PhaseResult p2 = phase(pid, clients, seconds, port, publ(big), soobs);
    const QByteArray notesGet = get("/zametki/data.ini", "Authorization: Basic " + (kLogin + ':' + kPassword).toBase64() +
                                                             "\r\nConnection: close\r\n");
    const PhaseResult p3 = phase(
        pid, clients, seconds, httpPort, [notesGet](int, int) { return notesGet; },
        [](const QByteArray &got) {
            int status = 0;
            bool close = false;
            return answerLength(got, status, close) > 0 && status == 200;
        });
    const qint64 hwm = statusKb(pid, "VmHWM:");
    srv.terminate();
    srv.waitForFinished(10000);

    std::printf("raspedit-server on loopback; web side %d s per row, keep-alive connections from 20 addresses\n", seconds);
    std::printf("  %-18s %7s | %9s %8s %8s %6s %5s | %9s %8s %8s %6s %5s\n", "", "clients", "req/s", "p50 ms", "p99 ms",
                "failed", "RSS", "req/s", "p50 ms", "p99 ms", "failed", "RSS");
    std::printf("  %-18s %7s | %-41s | %s\n", "", "", "before the abuse run", "after it (RSS: peak MiB)");
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 3; ++c) {
            const WebResult &b = before[p][c], &a = after[p][c];
            std::printf("  GET %-14s %7d | %9.0f %8.2f %8.2f %6d %5lld | %9.0f %8.2f %8.2f %6d %5lld\n", paths[p].constData(),
                        counts[c], b.perSecond, b.p50, b.p99, b.failed, static_cast<long long>(b.peakRssKb / 1024),
                        a.perSecond, a.p50, a.p99, a.failed, static_cast<long long>(a.peakRssKb / 1024));
        }
    std::printf("  (answers: / %lld and %lld bytes; the day of 60 classes x 8 lessons %lld bytes, after the run with "
                "%lld bytes of notes %lld bytes)\n",
                static_cast<long long>(before[0][0].answerBytes), static_cast<long long>(after[0][0].answerBytes),
                static_cast<long long>(before[1][0].answerBytes), static_cast<long long>(ab.notesBytes),
                static_cast<long long>(after[1][0].answerBytes));
    QByteArray other;
    for (auto it = ab.wrongOther.cbegin(); it != ab.wrongOther.cend(); ++it)
        other += ", " + QByteArray::number(it.value()) + (it.key() ? " answered " + QByteArray::number(it.key()) : " cut off");
    std::printf("abuse run: %.1f s; wrong passwords answered %d of 300 (%d not 401%s), slowest 401 %.0f ms;\n", ab.seconds,
                ab.wrongAnswered, ab.wrongNot401, other.constData(), ab.wrongMaxMs);
    std::printf("  never-reading client sent %lld requests, closed by the server %d times; slowloris closed %d times;\n",
                static_cast<long long>(ab.neverReaderSent), ab.neverReaderClosed, ab.slowClosed);
    std::printf("  GET / every 100 ms meanwhile: p50 %.2f ms, p99 %.2f ms, max %.2f ms, failed %d; quiet again %.1f s after\n",
                ab.probeP50, ab.probeP99, ab.probeMax, ab.probeFailed, ab.quietAfter);
    std::printf("dispatcher and notes file, %d concurrent clients (one address each), %d s per phase\n", clients, seconds);
    std::printf("  publish 11 classes x 7 lessons (%lld bytes):   %8.0f /s  (failed %d)  peak RSS %lld KiB\n",
                static_cast<long long>(small.size()), p1.perSecond, p1.failed, static_cast<long long>(p1.peakRssKb));
    std::printf("  publish 200 classes x 16 lessons (%lld bytes): %8.0f /s  (failed %d)  peak RSS %lld KiB\n",
                static_cast<long long>(big.size()), p2.perSecond, p2.failed, static_cast<long long>(p2.peakRssKb));
    std::printf("  notes file reads (200 notes, %lld bytes):      %8.0f /s  (failed %d)  peak RSS %lld KiB\n",
                static_cast<long long>(plainNotes().size()), p3.perSecond, p3.failed, static_cast<long long>(p3.peakRssKb));
    std::printf("server memory (KiB): idle %lld; before the abuse run %lld, peak during it %lld, after it %lld, after the "
                "web rows %lld; high-water mark %lld\n",
                static_cast<long long>(idleRss), static_cast<long long>(rssBefore), static_cast<long long>(ab.peakRssKb),
                static_cast<long long>(rssAfterAbuse), static_cast<long long>(rssAfterWeb), static_cast<long long>(hwm));
    return 0;
}
