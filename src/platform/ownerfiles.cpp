#include "platform/ownerfiles.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QLoggingCategory>

#include <cerrno>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcOwnerFiles, "kolvar.files")

namespace OwnerFiles {

namespace {
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
constexpr mode_t kOthers = S_IRWXG | S_IRWXO;
} // namespace

bool restrict(QFileDevice &file)
{
    const int handle = file.handle();
    if (handle < 0)
        return false;
    // errno is left as it was: a caller may still read the reason of an earlier failure.
    const int saved = errno;
    const bool done = ::fchmod(handle, kOwnerOnly) == 0;
    if (!done)
        qCWarning(lcOwnerFiles) << "could not restrict" << file.fileName() << errno;
    errno = saved;
    return done;
}

bool restrictPath(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT;
    // A link is left alone: its target may be anything.
    if (!S_ISREG(info.st_mode))
        return false;
    if ((info.st_mode & kOthers) == 0)
        return true;
    if (::chmod(name.constData(), (info.st_mode & S_IRWXU) | S_IRUSR | S_IWUSR) == 0)
        return true;
    qCWarning(lcOwnerFiles) << "could not restrict" << path << errno;
    return false;
}

void restrictAll(const QString &folder, const QStringList &nameFilters)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList(nameFilters, QDir::Files | QDir::Hidden))
        restrictPath(dir.filePath(name));
}

} // namespace OwnerFiles
