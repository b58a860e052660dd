/*
 * Finds the loose files in a school's r_data and raspisanie folders and moves them into a new
 * archive folder beside them. oldSchoolFiles lists both folders. archiveOldSchool picks a folder
 * name that is not taken yet and creates both subfolders before anything moves. It then renames
 * each file into place, counting the moves and collecting a line for each failure.
 */
#include "fetarchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace raspedit {

namespace {

const char *const kFolders[] = {"r_data", "raspisanie"};

QStringList filesIn(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    if (!dir.exists())
        return out;
    // Only files, hidden ones included, are listed, sorted by name; subdirectories and the dot
    // entries are skipped, so nothing nested is ever moved.
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        out << fi.absoluteFilePath();
    return out;
}

} // namespace

OldSchoolFiles oldSchoolFiles(const QString &adr)
{
    OldSchoolFiles f;
    f.days = filesIn(adr + QStringLiteral("/r_data"));
    f.documents = filesIn(adr + QStringLiteral("/raspisanie"));
    return f;
}

ArchiveResult archiveOldSchool(const QString &adr, const QDateTime &now)
{
    ArchiveResult r;
    const OldSchoolFiles files = oldSchoolFiles(adr);
    if (files.isEmpty())
        return r;
    const QString base = QStringLiteral("%1/Архив до импорта FET %2").arg(adr, now.toString(QStringLiteral("dd.MM.yyyy hh-mm-ss")));
    QString folder = base;
    // When the dated name exists, " (2)" is tried, then " (3)" and so on, until a name is free.
    for (int n = 2; QFileInfo::exists(folder); ++n)
        folder = QStringLiteral("%1 (%2)").arg(base).arg(n);
    const QDir root(adr);
    for (const char *sub : kFolders) {
        // Both subfolders are made before any file moves, so a failure here returns with every
        // file in place and r.folder still empty.
        if (!root.mkpath(folder + u'/' + QLatin1String(sub))) {
            r.failed << QStringLiteral("%1: не удалось создать папку").arg(QDir::toNativeSeparators(folder));
            return r;
        }
    }
    r.folder = folder;
    const auto move = [&](const QStringList &list, const char *sub) {
        for (const QString &path : list) {
            const QString to = folder + u'/' + QLatin1String(sub) + u'/' + QFileInfo(path).fileName();
            QFile f(path);
            // A failed rename leaves that file where it was; the remaining files are still tried.
            if (f.rename(to))
                ++r.moved;
            else
                r.failed << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        }
    };
    move(files.days, "r_data");
    move(files.documents, "raspisanie");
    return r;
}

} // namespace raspedit
