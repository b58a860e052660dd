// Loading the web side's certificate and key.
#include "tlsconfig.h"

#include <QDateTime>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#ifdef RASPEDIT_HAVE_LIBCRYPTO
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#endif

namespace raspedit {

namespace {

// Reads the whole file into data, or sets error and returns false. A file over 1 MiB (1024 * 1024
// bytes) is refused before any of it is read. On failure data is left as it was.
bool readSmall(const QString &path, QByteArray &data, QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Не удалось открыть файл %1: %2").arg(path, f.errorString());
        return false;
    }
    if (f.size() > 1024 * 1024) {
        error = QStringLiteral("Файл %1 слишком велик для сертификата или ключа").arg(path);
        return false;
    }
    data = f.readAll();
    return true;
}

// QSslKey has to be told the key's algorithm, so RSA, EC and DSA are tried in turn and the first
// key that parses is returned; if none parses, a null key comes back. No passphrase is passed, so
// an encrypted key parses as none.
QSslKey privateKeyOf(const QByteArray &pem)
{
    for (QSsl::KeyAlgorithm a : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        QSslKey k(pem, a, QSsl::Pem, QSsl::PrivateKey);
        if (!k.isNull())
            return k;
    }
    return {};
}

#ifdef RASPEDIT_HAVE_LIBCRYPTO
// Whether the private key in keyPem belongs to the certificate in certPem.
bool keyMatches(const QByteArray &certPem, const QByteArray &keyPem)
{
    // Each step tolerates the one before it failing: a null BIO gives a null certificate or key.
    // The four free calls below accept null, so cleanup runs the same on every path. Only a result
    // of exactly 1 from X509_check_private_key counts as a match.
    BIO *cb = BIO_new_mem_buf(certPem.constData(), int(certPem.size()));
    BIO *kb = BIO_new_mem_buf(keyPem.constData(), int(keyPem.size()));
    X509 *x = cb ? PEM_read_bio_X509(cb, nullptr, nullptr, nullptr) : nullptr;
    EVP_PKEY *k = kb ? PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr) : nullptr;
    const bool ok = !x || !k || X509_check_private_key(x, k) == 1; // unreadable here: Qt's word stands
    EVP_PKEY_free(k);
    X509_free(x);
    BIO_free(kb);
    BIO_free(cb);
    return ok;
}
#endif

} // namespace

// The checks run in a fixed order: TLS library, both files read, certificate, key, key match, then
// the validity warning. out is assigned only at the very end, so any failure leaves the caller's
// configuration untouched.
bool loadServerTls(const QString &certFile, const QString &keyFile, QSslConfiguration &out, QString &error,
                   QString *warning)
{
    if (!QSslSocket::supportsSsl()) {
        error = QStringLiteral("HTTPS недоступен: не найдена библиотека OpenSSL");
        return false;
    }
    QByteArray certPem, keyPem;
    // Because of the short-circuit, the key file is not read when the certificate file fails, so
    // error always names the first file that failed.
    if (!readSmall(certFile, certPem, error) || !readSmall(keyFile, keyPem, error))
        return false;
    // fromData returns every PEM certificate in the file in file order; the whole list becomes the
    // local chain below.
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certPem, QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull()) {
        error = QStringLiteral("В файле %1 нет сертификата в формате PEM").arg(certFile);
        return false;
    }
    const QSslKey key = privateKeyOf(keyPem);
    if (key.isNull()) {
        error = QStringLiteral("В файле %1 нет закрытого ключа в формате PEM (ключ не должен быть защищён паролем)")
                    .arg(keyFile);
        return false;
    }
#ifdef RASPEDIT_HAVE_LIBCRYPTO
    // The first certificate of the file is the server's own.
    if (!keyMatches(chain.first().toPem(), key.toPem())) {
        error = QStringLiteral("Закрытый ключ из файла %1 не подходит к сертификату из файла %2").arg(keyFile, certFile);
        return false;
    }
#endif
    // Dates are compared in UTC. An expired certificate is reported ahead of a not-yet-valid one.
    // The warning is cleared otherwise, so a reused string never carries an earlier warning.
    if (warning) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QSslCertificate &c = chain.first();
        if (c.expiryDate() < now)
            *warning = QStringLiteral("Срок действия сертификата %1 истёк %2").arg(certFile, c.expiryDate().toString(Qt::ISODate));
        else if (c.effectiveDate() > now)
            *warning = QStringLiteral("Сертификат %1 действует только с %2").arg(certFile, c.effectiveDate().toString(Qt::ISODate));
        else
            warning->clear();
    }
    // Starting from the application's default configuration keeps whatever else it holds; only the
    // chain, key, peer verification and protocol floor are replaced.
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificateChain(chain);
    c.setPrivateKey(key);
    c.setPeerVerifyMode(QSslSocket::VerifyNone); // clients prove themselves with a password, not a certificate
    c.setProtocol(QSsl::TlsV1_2OrLater);
    out = c;
    return true;
}

} // namespace raspedit
