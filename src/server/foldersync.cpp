// Folder sync after an atomic write.
#include "foldersync.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace raspedit {

namespace {
// A function-local static, so the observer exists (empty) before any setter call and is built on
// first use.
std::function<void(const QString &)> &observer()
{
    static std::function<void(const QString &)> fn;
    return fn;
}
} // namespace

void setFolderSyncObserver(std::function<void(const QString &folder)> fn)
{
    observer() = std::move(fn);
}

bool syncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // Called before the open, so the observer sees the folder even when the open or the sync then
    // fails.
    if (observer())
        observer()(folder);
    // O_DIRECTORY makes the open fail when the path is not a folder, and O_CLOEXEC keeps the
    // descriptor out of exec'd children.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace raspedit
