// The old load file nagruz.ini (classes, teachers and their load).
#include "oldfilefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace raspedit;
    fuzz::oldFileInput(fuzz::school(), QStringLiteral("nagruz.ini"), data, size,
                       [](auto &st, auto &db, auto &prompt) { StaroeLoadNagruz(st, db, prompt, 1); });
    return 0;
}
