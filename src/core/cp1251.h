// Windows-1251, the code page of day files and the old version's files.
#pragma once

#include <QByteArray>
#include <QString>

namespace raspedit::cp1251 {

// Encodes text; characters without a Windows-1251 byte become '?' and clear *ok.
QByteArray encode(const QString &s, bool *ok = nullptr);
// Decodes bytes; every byte has a character (0x98, unassigned, becomes U+FFFD).
QString decode(const QByteArray &b);

} // namespace raspedit::cp1251
