// Shared part of the old-file fuzz targets: every input goes through the
// readers of the old text files (bytes to lines, fields, cells, class names)
// with their invariants; one input in 16 (RASPEDIT_FUZZ_SLOW_EVERY) of at most
// kSlowLines lines and kSlowFields fields a line is also imported into the
// school. An import costs milliseconds a class (a column in fifteen tables)
// and a statement a teacher and class, so a file of a whole school takes
// over the one second that counts as a hang under the sanitizers; large
// schools are timed by bench/scale instead.
#pragma once

#include "legacy/oldformat.h"
#include "schoolfuzz.h"

namespace raspedit::fuzz {

inline constexpr qsizetype kSlowLines = 60;
inline constexpr qsizetype kSlowFields = 13;

// Reads the file as the imports do; whether it is small enough to import.
inline bool readOldFile(const QByteArray &bytes)
{
    const QStringList lines = oldLinesFromBytes(bytes);
    bool small = lines.size() <= kSlowLines;
    for (const QString &line : lines) {
        for (QChar c : line)
            check((c.unicode() >= 0x20 || c == u'\t') && c != QChar::ReplacementCharacter, "noise in a line");
        const QStringList fields = closedFields(line, u'|');
        check(fields.size() == line.count(u'|'), "closed fields of a line");
        small = small && fields.size() <= kSlowFields;
        for (const QString &f : fields) {
            const QString cell = oldCellText(f);
            check(!cell.contains(u';') && (cell.isEmpty() || cell.endsWith(u'\r')), "the text of a cell");
            const QString name = oldClassName(f);
            check(name == name.toLower() && name.size() >= f.size() - 1, "a class name");
        }
    }
    return small;
}

template <typename Import>
void oldFileInput(SchoolFolder &s, const QString &relPath, const std::uint8_t *data, std::size_t size, Import import)
{
    const QByteArray bytes = bytesOf(data, size);
    if (readOldFile(bytes) && slowPathFor(bytes, 16))
        s.withFile(relPath, bytes, import);
}

} // namespace raspedit::fuzz
