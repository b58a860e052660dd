// The old load file nagruz.ini (classes, teachers and their load).
#include "legacyfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    raspedit::fuzz::folder().run(QStringLiteral("nagruz.ini"), data, size,
                                 [](auto &st, auto &db, auto &prompt) { raspedit::StaroeLoadNagruz(st, db, prompt, 1); });
    return 0;
}
