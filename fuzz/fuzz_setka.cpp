// An old weekly-grid file (setka/<weekday>.ini), read into a school of three
// classes.
#include "legacyfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    auto &f = raspedit::fuzz::folder(3);
    QDir().mkpath(f.dir->filePath(QStringLiteral("setka")));
    f.run(QStringLiteral("setka/Понедельник.ini"), data, size,
          [](auto &st, auto &db, auto &prompt) { raspedit::StaroeLoadSetka(st, db, prompt); });
    return 0;
}
