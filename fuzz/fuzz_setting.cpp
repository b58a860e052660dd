// The old settings file setting.ini (rooms, blocked subjects, settings).
#include "oldfilefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace raspedit;
    fuzz::oldFileInput(fuzz::school(), QStringLiteral("setting.ini"), data, size,
                       [](auto &st, auto &db, auto &prompt) { StaroeLoadSet(st, db, prompt); });
    return 0;
}
