// An old weekly-grid file (setka/<weekday>.ini), read into a school of three
// classes.
#include "oldfilefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace raspedit;
    static fuzz::SchoolFolder &s = [] () -> fuzz::SchoolFolder & {
        fuzz::SchoolFolder &f = fuzz::school(3);
        QDir().mkpath(f.dir->filePath(QStringLiteral("setka")));
        return f;
    }();
    fuzz::oldFileInput(s, QStringLiteral("setka/Понедельник.ini"), data, size,
                       [](auto &st, auto &db, auto &prompt) { StaroeLoadSetka(st, db, prompt); });
    return 0;
}
