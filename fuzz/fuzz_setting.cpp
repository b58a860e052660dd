// The old settings file setting.ini (rooms, blocked subjects, settings).
#include "legacyfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    raspedit::fuzz::folder().run(QStringLiteral("setting.ini"), data, size,
                                 [](auto &st, auto &db, auto &prompt) { raspedit::StaroeLoadSet(st, db, prompt); });
    return 0;
}
