/*
 * Writes the CLI's answers: each JSON object or array goes out in compact form as one line on
 * stdout, and each failure message as one line on stderr, returning Refused or Usage for the
 * caller to hand back.
 */
#include "cli.h"

#include <QJsonDocument>
#include <cstdio>

namespace raspedit::cli {

namespace {
void writeOut(const QByteArray &b)
{
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

void printJson(const QJsonObject &o) { writeOut(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
void printJson(const QJsonArray &a) { writeOut(QJsonDocument(a).toJson(QJsonDocument::Compact)); }

int fail(const QString &message)
{
    const QByteArray b = message.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
    std::fputc('\n', stderr);
    return Refused;
}

int usageError(const QString &message)
{
    const QByteArray b = (message + QStringLiteral("\nСправка: raspedit-cli --help")).toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
    std::fputc('\n', stderr);
    return Usage;
}

// Eight upper-case hex digits, zero-padded, so the alpha byte always shows: 0xFF1F3864 gives
// "FF1F3864" and 0x00FF0000 gives "00FF0000".
QString colorHex(quint32 argb) { return QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper(); }

QJsonArray toJson(const QStringList &l)
{
    QJsonArray a;
    for (const QString &s : l)
        a.append(s);
    return a;
}

} // namespace raspedit::cli
