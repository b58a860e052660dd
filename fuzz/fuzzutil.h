// Small helpers shared by the fuzz targets: the application object Qt wants,
// a scratch folder on a RAM disk (or /tmp), the input cut into parts, and a
// check that stops the run with a message when an invariant breaks.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace raspedit::fuzz {

inline QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A folder that lives as long as the run.
inline std::unique_ptr<QTemporaryDir> scratchFolder()
{
    const QString shm = QStringLiteral("/dev/shm");
    auto dir = std::make_unique<QTemporaryDir>((QFileInfo(shm).isWritable() ? shm : QDir::tempPath()) +
                                               QStringLiteral("/raspedit-fuzz-XXXXXX"));
    if (!dir->isValid())
        std::abort();
    return dir;
}

inline QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// The input cut at every zero byte (the seeds are text, so the parts are
// easy to write by hand).
inline QList<QByteArray> parts(const std::uint8_t *data, std::size_t size)
{
    return bytesOf(data, size).split('\0');
}

// Whether this input also goes through the slow part of a target (the
// database): a fixed share of the inputs chosen by their bytes, so a given
// input always takes the same path. RASPEDIT_FUZZ_SLOW_EVERY=N sets the share
// to one in N (1: every input); the default is given by the target.
inline bool slowPathFor(const QByteArray &input, unsigned defaultEvery)
{
    static const unsigned every = [defaultEvery] {
        const QByteArray env = qgetenv("RASPEDIT_FUZZ_SLOW_EVERY");
        bool ok = false;
        const unsigned n = env.toUInt(&ok);
        return ok && n > 0 ? n : defaultEvery;
    }();
    return every <= 1 || qHash(input, 0x5eed) % every == 0;
}

// An invariant of the program's own making that the input broke.
[[noreturn]] inline void broken(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char *what)
{
    if (!ok)
        broken(what);
}

} // namespace raspedit::fuzz
