// The day file reader in both layouts. The first two bytes choose the table
// the file is read into (lesson rows 6..16, 0..63 classes); the rest is the
// file. An older-layout file is converted, and the conversion must give a
// file the current reader accepts.
#include "schedule/dayfiles.h"

#include <cstdint>
#include <cstdlib>

using namespace raspedit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int maxUr = 6 + data[0] % 11;
    const int classes = data[1] % 64;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), static_cast<qsizetype>(size - 2));
    TMasRecord2 table;
    QString error;
    if (isCurrentLayout(bytes)) {
        parseDayFile(bytes, maxUr, classes, 1, table, &error);
        parseDayFile(bytes, maxUr, classes, 0, table, &error);
        return 0;
    }
    QStringList names;
    for (int k = 0; k < classes; ++k)
        names << QString::number(k % 11 + 1) + QChar(u'а' + k / 11);
    const QByteArray converted = convertOldLayout(bytes, maxUr, names);
    if (!isCurrentLayout(converted) || !parseDayFile(converted, maxUr, classes, 1, table, &error))
        std::abort(); // a converted file the reader refuses would be lost on the next load
    return 0;
}
