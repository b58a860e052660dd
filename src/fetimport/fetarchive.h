// The files a replaced school leaves behind: its saved days (r_data) and its
// documents (raspisanie) name classes of that school, so a new school brought
// in from FET would show the old lessons under classes of the same name. They
// are moved, not deleted, into one dated folder beside those folders:
//   <base>/Архив до импорта FET 13.12.2026 10-15-30/r_data/...
//   <base>/Архив до импорта FET 13.12.2026 10-15-30/raspisanie/...
// Only the files directly in the two folders move; subfolders stay.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace raspedit {

struct OldSchoolFiles
{
    QStringList days;      // paths in r_data
    QStringList documents; // paths in raspisanie
    bool isEmpty() const { return days.isEmpty() && documents.isEmpty(); }
};
OldSchoolFiles oldSchoolFiles(const QString &adr);

struct ArchiveResult
{
    QString folder;      // the archive folder; empty when there was nothing to move
    int moved = 0;
    QStringList failed;  // "file: reason" of every file that stayed
};
// Moves the files of oldSchoolFiles(adr) into a new folder named after `now`
// (" (2)", " (3)", ... when that name is taken). A file that cannot be moved
// stays where it was and is named in failed; a folder that cannot be made
// leaves every file where it was.
ArchiveResult archiveOldSchool(const QString &adr, const QDateTime &now);

} // namespace raspedit
