// Shared part of the old-file fuzz targets: one working folder on a RAM disk
// (or /tmp) with an empty school, the input written as the old file, the
// import run, and everything it stored rolled back before the next input.
#pragma once

#include "legacy/oldformat.h"
#include "refdata/loading.h"
#include "refdata/session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace raspedit::fuzz {

struct Folder
{
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Session> session;
    ProgramState start;

    explicit Folder(int classes)
    {
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        const QString shm = QStringLiteral("/dev/shm");
        dir = std::make_unique<QTemporaryDir>((QFileInfo(shm).isWritable() ? shm : QDir::tempPath()) +
                                              QStringLiteral("/raspedit-fuzz-XXXXXX"));
        session = std::make_unique<Session>(dir->path());
        if (!session->prepare() || !session->load())
            std::abort();
        Database &db = session->db();
        for (int k = 0; k < classes; ++k)
            if (!db.Dob_v_Tabl_Stroku(QStringLiteral("Klass"), QStringLiteral("%1а").arg(5 + k), QStringLiteral("klass")) ||
                !db.addClassColumnEverywhere(db.lastInsertId()))
                std::abort();
        if (!session->load())
            std::abort();
        start = session->state();
    }

    // Runs one input as the file `relPath` through `import` with the school
    // as it was at the start.
    template <typename Import>
    void run(const QString &relPath, const std::uint8_t *data, std::size_t size, Import import)
    {
        QFile f(dir->filePath(relPath));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
        f.close();
        ProgramState &st = session->state();
        st = start;
        Database &db = session->db();
        Database::Transaction tx(db); // never committed: the import is undone
        ScriptedPrompt prompt;
        import(st, db, prompt);
    }
};

// The folder of this fuzz target, with `classes` classes in its school.
inline Folder &folder(int classes = 0)
{
    static Folder f(classes);
    return f;
}

} // namespace raspedit::fuzz
