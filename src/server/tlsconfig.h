// The web side's TLS settings from the administrator's files.
//
// certFile holds the server's certificate in PEM, optionally followed by the
// intermediate certificates of its chain; keyFile its private key in PEM
// (RSA, EC or DSA, PKCS#1 or PKCS#8, not protected by a passphrase). Either
// file may also hold both. On any fault false with a Russian error naming the
// file: unreadable, no certificate, no usable key, a key that does not belong
// to the certificate (checked where libcrypto is linked), no TLS library.
// warning is set (true returned) for a certificate outside its validity
// period: the server still starts, the administrator is told.
#pragma once

#include <QSslConfiguration>
#include <QString>

namespace raspedit {

bool loadServerTls(const QString &certFile, const QString &keyFile, QSslConfiguration &out, QString &error,
                   QString *warning = nullptr);

} // namespace raspedit
