// The web side over HTTPS: a certificate made here with openssl, a client that
// trusts only it, and the faults an administrator's files may have. The
// server runs in this process; every wait spins the event loop.
#include "processrun.h"
#include "server/schoolserver.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace raspedit;
using namespace raspedit::testpeers;
using namespace Qt::StringLiterals;

namespace {

// Runs the openssl program and gives true only when it finished within 60 seconds, exited normally
// and returned code 0. A missing program, a crash, a time-out and a non-zero exit all give false,
// so callers can chain a fallback with ||.
bool openssl(const QStringList &args)
{
    QProcess p;
    p.start(u"openssl"_s, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A self-signed certificate for localhost and 127.0.0.1 with its key.
bool makeCert(const QString &dir, const QString &name, const QString &keySpec = u"rsa:2048"_s)
{
    return openssl({u"req"_s, u"-x509"_s, u"-newkey"_s, keySpec, u"-nodes"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                    u"/CN=localhost"_s, u"-addext"_s, u"subjectAltName=DNS:localhost,IP:127.0.0.1"_s, u"-keyout"_s,
                    dir + u'/' + name + u".key"_s, u"-out"_s, dir + u'/' + name + u".crt"_s});
}

// If the open fails, QVERIFY records the failure and returns from this helper only. The calling
// data function carries on with the file not written.
void write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A missing or unreadable file gives an empty array instead of a failure, so both.pem would just
// come out shorter.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The whole answer to one request on s (already connected), read until the
// server closes.
QByteArray exchange(QTcpSocket &s, const QByteArray &request, int ms = 10000)
{
    // Polls every 10 ms through qWait so the in-process server's event loop can run. The loop ends
    // when the server closes or ms runs out, and the last readAll takes bytes that came in with
    // the close. On a time-out it returns what arrived so far and leaves the socket open.
    s.write(request);
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < ms) {
        QTest::qWait(10);
        got += s.readAll();
    }
    return got + s.readAll();
}

QByteArray getRequest(quint16 port)
{
    // "Connection: close" makes the server close after answering, and that close is what lets
    // exchange stop before its time-out.
    return "GET / HTTP/1.1\r\nHost: localhost:" + QByteArray::number(port) + "\r\nConnection: close\r\n\r\n";
}

} // namespace

// initTestCase runs first and writes a, b and ec certificates into m_tmp. Every later test reads
// them from there, and m_tmp lives as long as the test object, so the files stay for all tests.
class TstServerTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void servesPagesOverHttps();
    void silentHandshakeIsClosed();
    void badFilesStopTheServer_data();
    void badFilesStopTheServer();
    void serverProgramRefusesBadFiles();

private:
    QTemporaryDir m_tmp;
    // Equal to m_tmp.path(); the data function and serverProgramRefusesBadFiles read m_tmp.path()
    // directly.
    QString m_dir; // where the certificates lie
};

void TstServerTls::initTestCase()
{
    // A skip in initTestCase skips the whole class, so a machine without openssl or a TLS backend
    // reports skips, not failures.
    if (QStandardPaths::findExecutable(u"openssl"_s).isEmpty())
        QSKIP("openssl is not installed");
    if (!QSslSocket::supportsSsl())
        QSKIP("Qt has no TLS backend here");
    QVERIFY(m_tmp.isValid());
    m_dir = m_tmp.path();
    // a and b are independent RSA pairs, so b.key and b.crt can stand as the wrong key for a.crt
    // in the bad-file rows.
    QVERIFY(makeCert(m_dir, u"a"_s));
    QVERIFY(makeCert(m_dir, u"b"_s));
    QVERIFY(makeCert(m_dir, u"ec"_s, u"ec"_s) ||
            openssl({u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
                     u"-nodes"_s, u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=localhost"_s, u"-addext"_s,
                     u"subjectAltName=DNS:localhost,IP:127.0.0.1"_s, u"-keyout"_s, m_dir + u"/ec.key"_s, u"-out"_s,
                     m_dir + u"/ec.crt"_s}));
}

// A client that trusts only the made certificate gets the first page over
// TLS (RSA and EC keys); the plain web port goes on answering, and plain HTTP
// sent to the HTTPS port gets no page.
void TstServerTls::servesPagesOverHttps()
{
    // The whole check runs once per key type, each time with a fresh store, server and log.
    for (const QString &name : {u"a"_s, u"ec"_s}) {
        QTemporaryDir data;
        SchoolStore store(data.path());
        QVERIFY(store.prepare());
        ServerOptions o;
        // Port 0 on every listener lets the system choose free ports. The check two lines below
        // makes sure HTTPS got its own port, apart from HTTP.
        o.port = o.httpPort = o.httpsPort = 0;
        o.tlsCertFile = m_dir + u'/' + name + u".crt"_s;
        o.tlsKeyFile = m_dir + u'/' + name + u".key"_s;
        SchoolServer server(store, o);
        QStringList log;
        // Collects the server's log lines for the "closed" check at the end of the loop body.
        server.setLog([&log](const QString &l) { log << l; });
        QVERIFY2(server.start(), qPrintable(server.error()));
        QVERIFY(server.httpsPort() != 0 && server.httpsPort() != server.httpPort());

        QSslSocket c;
        QSslConfiguration conf = c.sslConfiguration();
        // Replacing the CA list means only the made certificate is trusted. With VerifyPeer, any
        // verification error stops the handshake.
        conf.setCaCertificates(QSslCertificate::fromPath(o.tlsCertFile));
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        c.setSslConfiguration(conf);
        QList<QSslError> errors;
        // Any error reported here, such as a host name mismatch, fails the test even if the
        // handshake went on.
        connect(&c, &QSslSocket::sslErrors, this, [&errors](const QList<QSslError> &e) { errors += e; });
        // Connects by address but verifies against "localhost", which the certificate names.
        c.connectToHostEncrypted(u"127.0.0.1"_s, server.httpsPort(), u"localhost"_s);
        // Stops waiting as soon as the handshake either succeeds or fails, so a refused handshake
        // does not use the full 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(c.isEncrypted() || c.state() == QAbstractSocket::UnconnectedState, 10000);
        QVERIFY2(c.isEncrypted(), qPrintable(name + u": "_s + c.errorString()));
        QVERIFY(errors.isEmpty());
        const QByteArray secure = exchange(c, getRequest(server.httpsPort()));
        QVERIFY2(secure.startsWith("HTTP/1.1 200"), secure.left(200).constData());
        QVERIFY(secure.contains("text/html"));

        QTcpSocket plain;
        plain.connectToHost(u"127.0.0.1"_s, server.httpPort());
        QVERIFY(plain.waitForConnected(5000));
        const QByteArray clear = exchange(plain, getRequest(server.httpPort()));
        QVERIFY(clear.startsWith("HTTP/1.1 200"));
        // Same page either way (apart from its headers' dates).
        QCOMPARE(secure.mid(secure.indexOf("\r\n\r\n")), clear.mid(clear.indexOf("\r\n\r\n")));

        // A plain request on the HTTPS port is not a TLS handshake, so no page may come back. The
        // shorter 3-second wait bounds the case where the server holds the connection.
        QTcpSocket wrong;
        wrong.connectToHost(u"127.0.0.1"_s, server.httpsPort());
        QVERIFY(wrong.waitForConnected(5000));
        QVERIFY(!exchange(wrong, getRequest(server.httpsPort()), 3000).contains("HTTP/1.1 200"));
        // QTRY_VERIFY polls, because the close is logged from the event loop after the exchange
        // returns.
        QTRY_VERIFY(log.join(u'\n').contains(u"HTTPS 127.0.0.1 closed"_s));
    }
}

// A client that opens the HTTPS port and never starts its handshake holds
// its slot no longer than the idle time-out.
void TstServerTls::silentHandshakeIsClosed()
{
    // With idleTimeoutMs at 300, a connection that sends nothing must be closed well within the
    // 5-second wait, and the log must give "idle" as the reason.
    QTemporaryDir data;
    SchoolStore store(data.path());
    QVERIFY(store.prepare());
    ServerOptions o;
    o.port = o.httpPort = o.httpsPort = 0;
    o.idleTimeoutMs = 300;
    o.tlsCertFile = m_dir + u"/a.crt"_s;
    o.tlsKeyFile = m_dir + u"/a.key"_s;
    SchoolServer server(store, o);
    QStringList log;
    server.setLog([&log](const QString &l) { log << l; });
    QVERIFY(server.start());
    QTcpSocket c;
    c.connectToHost(u"127.0.0.1"_s, server.httpsPort());
    QVERIFY(c.waitForConnected(5000));
    QTRY_COMPARE_WITH_TIMEOUT(c.state(), QAbstractSocket::UnconnectedState, 5000);
    QVERIFY2(log.contains(u"HTTPS 127.0.0.1 closed: idle"_s), qPrintable(log.join(u'\n')));
}

// Each row gives certificate path, key path and a fragment of the expected error. An empty message
// marks the one row whose files must be accepted.
void TstServerTls::badFilesStopTheServer_data()
{
    QTest::addColumn<QString>("cert");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    const QString d = m_tmp.path();
    // garbage.pem holds text with no PEM block; it serves as a bad certificate and as a bad key.
    write(d + u"/garbage.pem"_s, "not a certificate\n");
    // both.pem is a.crt followed by a.key in one file, used for both paths in the last row.
    write(d + u"/both.pem"_s, readAll(d + u"/a.crt"_s) + readAll(d + u"/a.key"_s));
    // Re-encrypts a.key with a passphrase into locked.key, so the server meets a key it cannot
    // read without one.
    QVERIFY(openssl({u"pkey"_s, u"-in"_s, d + u"/a.key"_s, u"-aes256"_s, u"-passout"_s, u"pass:secret"_s, u"-out"_s,
                     d + u"/locked.key"_s}));
    QTest::newRow("no cert file") << d + u"/none.crt"_s << d + u"/a.key"_s << u"Не удалось открыть файл"_s;
    QTest::newRow("no key file") << d + u"/a.crt"_s << d + u"/none.key"_s << u"Не удалось открыть файл"_s;
    QTest::newRow("cert not PEM") << d + u"/garbage.pem"_s << d + u"/a.key"_s << u"нет сертификата"_s;
    QTest::newRow("key not PEM") << d + u"/a.crt"_s << d + u"/garbage.pem"_s << u"нет закрытого ключа"_s;
    // b.crt holds no private key.
    QTest::newRow("key is a cert") << d + u"/a.crt"_s << d + u"/b.crt"_s << u"нет закрытого ключа"_s;
    QTest::newRow("key with passphrase") << d + u"/a.crt"_s << d + u"/locked.key"_s << u"паролем"_s;
    // b.key is a valid key but does not belong to a.crt.
    QTest::newRow("another cert's key") << d + u"/a.crt"_s << d + u"/b.key"_s << u"не подходит"_s;
    // An empty key path with a certificate set must be refused, not taken as "no TLS".
    QTest::newRow("only a cert") << d + u"/a.crt"_s << QString() << u"и сертификат, и закрытый ключ"_s;
    QTest::newRow("one file for both") << d + u"/both.pem"_s << d + u"/both.pem"_s << QString();
}

// Every unusable file is named in a Russian error and nothing listens; a
// file holding certificate and key together is fine.
void TstServerTls::badFilesStopTheServer()
{
    QFETCH(QString, cert);
    QFETCH(QString, key);
    QFETCH(QString, message);
    QTemporaryDir data;
    SchoolStore store(data.path());
    QVERIFY(store.prepare());
    ServerOptions o;
    o.port = o.httpPort = o.httpsPort = 0;
    o.tlsCertFile = cert;
    o.tlsKeyFile = key;
    SchoolServer server(store, o);
    server.setLog([](const QString &) {});
    // The success row only checks that an HTTPS port was bound, then leaves.
    if (message.isEmpty()) {
        QVERIFY2(server.start(), qPrintable(server.error()));
        QVERIFY(server.httpsPort() != 0);
        return;
    }
    QVERIFY(!server.start());
    QVERIFY2(server.error().contains(message), qPrintable(server.error()));
    // Both ports stay 0 after a refused start, so a TLS fault stops the plain HTTP listener too.
    QCOMPARE(server.httpPort(), quint16(0));
    QCOMPARE(server.httpsPort(), quint16(0));
}

// raspedit-server ends at once with the error and a failing exit code.
void TstServerTls::serverProgramRefusesBadFiles()
{
    // Each run uses a fresh empty data directory and port 0 everywhere, so only the checked option
    // can fail.
    QTemporaryDir data;
    const QString d = m_tmp.path();
    const QStringList serve = {u"--dir"_s, data.path(), u"serve"_s, u"--port"_s, u"0"_s, u"--http-port"_s, u"0"_s,
                               u"--https-port"_s, u"0"_s};
    // A key that does not match its certificate is a failure at start, exit code 1. The three runs
    // after it are option errors and exit with 2.
    Run r = run(QStringLiteral(RASPEDIT_SERVER), serve + QStringList{u"--tls-cert"_s, d + u"/a.crt"_s, u"--tls-key"_s,
                                                                    d + u"/b.key"_s});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(u"Закрытый ключ из файла"_s), qPrintable(r.err));
    // A key without a certificate is refused by option checking before any file is read.
    r = run(QStringLiteral(RASPEDIT_SERVER), serve + QStringList{u"--tls-key"_s, d + u"/a.key"_s});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(u"задаются вместе"_s), qPrintable(r.err));
    // "soon" is not a time, so the error repeats the bad value after the message.
    r = run(QStringLiteral(RASPEDIT_SERVER), serve + QStringList{u"--header-timeout"_s, u"soon"_s});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(u"Неверное время ожидания: soon"_s), qPrintable(r.err));
    // 0 is refused as a limit for --max-per-address, and the error names the option.
    r = run(QStringLiteral(RASPEDIT_SERVER), serve + QStringList{u"--max-per-address"_s, u"0"_s});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(u"--max-per-address"_s), qPrintable(r.err));
}

QTEST_MAIN(TstServerTls)
#include "tst_server_tls.moc"
