// Shared part of the old-file fuzz targets: every input goes through the
// readers of the old text files (bytes to lines, fields, cells, class names)
// with their invariants; one input in 16 (RASPEDIT_FUZZ_SLOW_EVERY) is also
// imported into the school, which costs milliseconds of schema changes.
#pragma once

#include "legacy/oldformat.h"
#include "schoolfuzz.h"

namespace raspedit::fuzz {

inline void readOldFile(const QByteArray &bytes)
{
    const QStringList lines = oldLinesFromBytes(bytes);
    for (const QString &line : lines) {
        for (QChar c : line)
            check((c.unicode() >= 0x20 || c == u'\t') && c != QChar::ReplacementCharacter, "noise in a line");
        const QStringList fields = closedFields(line, u'|');
        check(fields.size() == line.count(u'|'), "closed fields of a line");
        for (const QString &f : fields) {
            const QString cell = oldCellText(f);
            check(!cell.contains(u';') && (cell.isEmpty() || cell.endsWith(u'\r')), "the text of a cell");
            const QString name = oldClassName(f);
            check(name == name.toLower() && name.size() >= f.size() - 1, "a class name");
        }
    }
}

template <typename Import>
void oldFileInput(SchoolFolder &s, const QString &relPath, const std::uint8_t *data, std::size_t size, Import import)
{
    const QByteArray bytes = bytesOf(data, size);
    readOldFile(bytes);
    if (slowPathFor(bytes, 16))
        s.withFile(relPath, bytes, import);
}

} // namespace raspedit::fuzz
