// Durability of a file renamed into place: after QSaveFile::commit() the new
// name is only in the folder's cached entry, so a power cut can still bring
// back the old file. syncFolderOf() flushes the folder holding path to disk.
#pragma once

#include <QString>
#include <functional>

namespace raspedit {

// fsync of the folder of path; false when it cannot be opened or synced.
bool syncFolderOf(const QString &path);

// Told the folder before each sync (tests watch the writes with it).
void setFolderSyncObserver(std::function<void(const QString &folder)> fn);

} // namespace raspedit
