// Tokens of the note form.
#include "formtoken.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

namespace raspedit::web {

namespace {
const QByteArray kField = "name=\"token\" value=\"";
}

FormTokens::FormTokens()
{
    m_secret.resize(32);
    // Fills the 32 bytes as 8 quint32 words, so the size must stay a multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_secret.data()), m_secret.size() / 4);
}

QByteArray FormTokens::tokenAt(const QString &client, qint64 window) const
{
    // The message is the client, a newline and the window number; the hex of a SHA-256 HMAC is 64
    // characters, the length valid() checks first.
    return QMessageAuthenticationCode::hash(client.toUtf8() + '\n' + QByteArray::number(window), m_secret,
                                            QCryptographicHash::Sha256)
        .toHex();
}

QByteArray FormTokens::token(const QString &client, qint64 nowSecs) const
{
    // Integer division: with kWindowSecs at 21600, nowSecs 43199 falls in window 1 and 43200 in
    // window 2.
    return tokenAt(client, nowSecs / kWindowSecs);
}

bool FormTokens::valid(const QByteArray &token, const QString &client, qint64 nowSecs) const
{
    // Also keeps the indexing in the lambda in range, as both tokens compared are 64 characters.
    if (token.size() != 64)
        return false;
    const qint64 w = nowSecs / kWindowSecs;
    // Compared whole, in the same time whatever the first difference.
    const auto same = [&token](const QByteArray &t) {
        int diff = 0;
        for (qsizetype i = 0; i < t.size(); ++i)
            diff |= t[i] ^ token[i];
        return diff == 0;
    };
    // A bitwise | runs both comparisons every time; accepting the previous window keeps a token
    // good for 6 to 12 hours.
    return same(tokenAt(client, w)) | same(tokenAt(client, w - 1));
}

bool FormTokens::formAllowed(const QByteArray &origin, const QByteArray &host, const QByteArray &form,
                             const QString &client, qint64 nowSecs) const
{
    if (origin == "null")
        return false; // a sandboxed frame or a redirect from another site
    if (!origin.isEmpty()) {
        const QUrl o(QString::fromLatin1(origin));
        return o.isValid() && !o.host().isEmpty() &&
               o.host().toUtf8() + (o.port() > 0 ? ":" + QByteArray::number(o.port()) : QByteArray()) == host;
    }
    // Only the first 64 KiB of the body is parsed for the token.
    const QUrlQuery q(QString::fromLatin1(form.left(64 * 1024)));
    return valid(q.queryItemValue(QStringLiteral("token")).toLatin1(), client, nowSecs);
}

QByteArray withFormToken(const QByteArray &page, const QByteArray &token)
{
    const qsizetype at = page.indexOf(kField);
    if (at < 0)
        return page;
    QByteArray out = page;
    // Inserts right after the opening quote of value, so the token fills the empty attribute.
    out.insert(at + kField.size(), token);
    return out;
}

} // namespace raspedit::web
