// bench_server [SECONDS] [CLIENTS]: raspedit-server on loopback under
// concurrent clients (default 50 for 5 s each phase):
//   publish — each client connects, sends one "publlDisp" (a day of 11 classes
//             x 7 lessons, and then of 200 classes x 16 lessons), waits for "soobs";
//   notes   — each client GETs /zametki/data.ini (200 notes) with Basic credentials.
// Prints requests per second and the server's resident memory (peak sampled
// every 50 ms, and the kernel's high-water mark). The server runs as its own
// process on a temporary data folder, allowing 4 x CLIENTS connections at once
// (a closed connection counts until the server has seen it go).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QByteArray kLogin = "bench";
const QByteArray kPassword = "bench-password";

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

// One client: repeats its request on a fresh connection until told to stop.
class Client : public QObject
{
public:
    Client(quint16 port, std::function<QByteArray(int)> request, std::function<bool(const QByteArray &)> done)
        : m_port(port), m_request(std::move(request)), m_done(std::move(done))
    {
    }
    void start() { next(); }
    void stop() { m_stopped = true; }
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
            QTimer::singleShot(0, this, [this] { next(); });
        });
        s->connectToHost(QHostAddress::LocalHost, m_port);
    }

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
        cs.push_back(std::make_unique<Client>(port, [request, i](int n) { return request(i, n); }, done));
        cs.back()->start();
    }
    PhaseResult r;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { r.peakRssKb = std::max(r.peakRssKb, statusKb(pid, "VmRSS:")); });
    sampler.start(50);
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = t.elapsed() / 1000.0;
    int completed = 0;
    for (auto &c : cs) {
        c->stop();
        completed += c->completed;
        r.failed += c->failed;
    }
    r.perSecond = completed / elapsed;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int clients = argc > 2 ? std::max(1, atoi(argv[2])) : 50;
    QTemporaryDir dir;
    const QString server = QStringLiteral(RASPEDIT_SERVER);

    QProcess add;
    add.start(server, {QStringLiteral("--dir"), dir.path(), QStringLiteral("add-user"), QString::fromLatin1(kLogin)});
    add.write(kPassword + "\n");
    add.closeWriteChannel();
    add.waitForFinished(60000);

    // 200 notes of about 200 bytes.
    QFile notes(dir.filePath(QStringLiteral("zametki/data.ini")));
    notes.open(QIODevice::WriteOnly);
    for (int i = 0; i < 200; ++i)
        notes.write("09.12.2026\v08:" + QByteArray::number(10 + i % 50) + "\vbench\v" + QByteArray::number(i) +
                    "\vИванова Мария\vЗавуч\v*Собрание* в 15:00<br>кабинет 21, http://school.example/news/" +
                    QByteArray::number(i) + "\v$FF0061B0\v\r\n");
    notes.close();

    QProcess srv;
    srv.start(server, {QStringLiteral("--dir"), dir.path(), QStringLiteral("serve"), QStringLiteral("--port"),
                       QStringLiteral("0"), QStringLiteral("--http-port"), QStringLiteral("0"),
                       QStringLiteral("--max-connections"), QString::number(4 * clients)});
    srv.setStandardOutputFile(QProcess::nullDevice());
    if (!srv.waitForStarted() || !srv.waitForReadyRead(10000)) {
        std::fprintf(stderr, "server did not start\n");
        return 1;
    }
    const QString first = QString::fromUtf8(srv.readLine());
    const auto m = QRegularExpression(QStringLiteral(":(\\d+), web http://[^:]+:(\\d+)/")).match(first);
    if (!m.hasMatch()) {
        std::fprintf(stderr, "unexpected start line: %s\n", qPrintable(first));
        return 1;
    }
    const quint16 port = quint16(m.captured(1).toUInt());
    const quint16 httpPort = quint16(m.captured(2).toUInt());
    const qint64 pid = srv.processId();
    const qint64 idleRss = statusKb(pid, "VmRSS:");

    const auto soobs = [](const QByteArray &got) { return got.startsWith("soobs"); };
    const QByteArray small = payload(11, 7);
    const QByteArray big = payload(200, 16);
    const auto publ = [](const QByteArray &pl) {
        return [pl](int client, int n) {
            const QByteArray date = QByteArray::number(1 + (client + n) % 28).rightJustified(2, '0') + ".01.2027";
            return "publlDisp" + kLogin + '\v' + kPassword + "\v;" + date + ";" + pl + "\r\n";
        };
    };
    const PhaseResult p1 = phase(pid, clients, seconds, port, publ(small), soobs);
    const PhaseResult p2 = phase(pid, clients, seconds, port, publ(big), soobs);
    const QByteArray get = "GET /zametki/data.ini HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " +
                           (kLogin + ':' + kPassword).toBase64() + "\r\nConnection: close\r\n\r\n";
    const PhaseResult p3 = phase(
        pid, clients, seconds, httpPort, [get](int, int) { return get; },
        [](const QByteArray &got) {
            const qsizetype h = got.indexOf("\r\n\r\n");
            if (!got.startsWith("HTTP/1.1 200") || h < 0)
                return false;
            const auto cl = QRegularExpression(QStringLiteral("Content-Length: (\\d+)"), QRegularExpression::CaseInsensitiveOption)
                                .match(QString::fromLatin1(got.left(h)));
            return cl.hasMatch() && got.size() - h - 4 >= cl.captured(1).toLongLong();
        });
    const qint64 hwm = statusKb(pid, "VmHWM:");
    srv.terminate();
    srv.waitForFinished(10000);

    std::printf("raspedit-server on loopback, %d concurrent clients, %d s per phase\n", clients, seconds);
    std::printf("  publish 11 classes x 7 lessons (%lld bytes):   %8.0f /s  (failed %d)  peak RSS %lld KiB\n",
                static_cast<long long>(small.size()), p1.perSecond, p1.failed, static_cast<long long>(p1.peakRssKb));
    std::printf("  publish 200 classes x 16 lessons (%lld bytes): %8.0f /s  (failed %d)  peak RSS %lld KiB\n",
                static_cast<long long>(big.size()), p2.perSecond, p2.failed, static_cast<long long>(p2.peakRssKb));
    std::printf("  notes file reads (200 notes, %lld bytes):      %8.0f /s  (failed %d)  peak RSS %lld KiB\n",
                static_cast<long long>(notes.size()), p3.perSecond, p3.failed, static_cast<long long>(p3.peakRssKb));
    std::printf("  server memory: idle %lld KiB, high-water mark %lld KiB\n", static_cast<long long>(idleRss),
                static_cast<long long>(hwm));
    return 0;
}
