// A school for the fuzz targets that write to the database: one working
// folder on a RAM disk (or /tmp) with an empty school (or a few classes), and
// each input's work rolled back before the next input.
#pragma once

#include "fuzzutil.h"
#include "refdata/loading.h"
#include "refdata/session.h"

#include <QFile>

namespace raspedit::fuzz {

struct SchoolFolder
{
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Session> session;
    ProgramState start;

    explicit SchoolFolder(int classes)
    {
        application();
        dir = scratchFolder();
        session = std::make_unique<Session>(dir->path());
        if (!session->prepare() || !session->load())
            std::abort();
        Database &db = session->db();
        db.exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
        db.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        for (int k = 0; k < classes; ++k)
            if (!db.Dob_v_Tabl_Stroku(QStringLiteral("Klass"), QStringLiteral("%1а").arg(5 + k), QStringLiteral("klass")) ||
                !db.addClassColumnEverywhere(db.lastInsertId()))
                std::abort();
        if (!session->load())
            std::abort();
        start = session->state();
    }

    // Runs work(state, database, prompt) on the school as it was at the start
    // and undoes what it stored.
    template <typename Work>
    void undone(Work work)
    {
        ProgramState &st = session->state();
        st = start;
        Database &db = session->db();
        Database::Transaction tx(db); // never committed
        ScriptedPrompt prompt;
        work(st, db, prompt);
    }

    // Writes the input as the file relPath of the folder, then runs work as undone() does.
    template <typename Work>
    void withFile(const QString &relPath, const QByteArray &bytes, Work work)
    {
        QFile f(dir->filePath(relPath));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
        f.close();
        undone(work);
    }
};

// The school of this fuzz target, with `classes` classes.
inline SchoolFolder &school(int classes = 0)
{
    static SchoolFolder f(classes);
    return f;
}

} // namespace raspedit::fuzz
