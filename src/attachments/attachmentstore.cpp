#include "attachments/attachmentstore.h"

#include "app/leftovers.h"
#include "app/storagepaths.h"
#include "platform/alerts.h"
#include "platform/fileerrors.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcAttachments, "kolvar.attachments")

namespace {

// Numbers tried after a taken name before the store gives up.
constexpr int maxNumber = 10000;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// A descriptor closed when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closes now and tells whether the close succeeded (a delayed write error shows here).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Copies the content of one open regular file into another: in the kernel where it can, else
// through a buffer (another file system, an older kernel).
bool copyContent(int in, int out)
{
    bool kernelCopy = true;
    for (;;) {
        if (kernelCopy) {
            const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (copied > 0)
                continue;
            if (copied == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
                errno != EPERM)
                return false;
            kernelCopy = false;
        }
        static thread_local QByteArray buffer(1 << 20, Qt::Uninitialized);
        const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!writeAll(out, buffer.constData(), size_t(got)))
            return false;
    }
}

// Gives `out` the permissions (always readable and writable by the user) and the times of the
// source, as a copy in the file manager would.
void takeAttributes(int out, const struct stat &source)
{
    ::fchmod(out, (source.st_mode & 0777) | S_IRUSR | S_IWUSR);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(out, times);
}

// Copies the regular file `in` (already open) into `out`.
bool copyOpenFile(int in, int out)
{
    struct stat info;
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (!copyContent(in, out))
        return false;
    takeAttributes(out, info);
    return true;
}

// Opens a source for reading without ever blocking: a pipe or device opens at once in
// non-blocking mode and is then refused by its type.
int openSource(int dirFd, const char *name, bool followLink)
{
    return ::openat(dirFd, name,
                    O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW));
}

// Whether a link to `target`, placed anywhere in a copied folder, can only name something in
// that folder: relative, and never climbing with "..". Every link kept passes this test, so a
// chain of them stays inside too.
bool staysInside(const QByteArray &target)
{
    if (target.isEmpty() || target.startsWith('/'))
        return false;
    for (const QByteArray &part : target.split('/')) {
        if (part == "..")
            return false;
    }
    return true;
}

// Copies the contents of the folder `in` into the empty folder `out`. Links are recreated, not
// followed, and only those that stay inside the folder; a link that leads out of it is left out,
// so the documents folder never points at a file of elsewhere. Pipes, devices and sockets carry
// no content and are left out.
bool copyTree(int in, int out)
{
    const int listFd = ::dup(in);
    if (listFd < 0)
        return false;
    DIR *dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return false;
    }
    bool ok = true;
    while (ok) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            ok = errno == 0;
            break;
        }
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat info;
        if (::fstatat(in, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
        } else if (S_ISLNK(info.st_mode)) {
            QByteArray target(qsizetype(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
            const ssize_t length = ::readlinkat(in, name, target.data(), size_t(target.size()));
            ok = length >= 0 && length < target.size();
            if (ok) {
                target.truncate(length);
                if (staysInside(target))
                    ok = ::symlinkat(target.constData(), out, name) == 0;
                else
                    qCInfo(lcAttachments, "Link %s to %s leads out of the folder: left out", name,
                           target.constData());
            }
        } else if (S_ISDIR(info.st_mode)) {
            Fd sub(::openat(in, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            ok = sub.get() >= 0 && ::mkdirat(out, name, 0700) == 0;
            if (ok) {
                Fd made(::openat(out, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                ok = made.get() >= 0 && copyTree(sub.get(), made.get());
                if (ok)
                    takeAttributes(made.get(), info);
            }
        } else if (S_ISREG(info.st_mode)) {
            Fd source(openSource(in, name, false));
            Fd target(::openat(out, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            ok = source.get() >= 0 && target.get() >= 0 &&
                 copyOpenFile(source.get(), target.get()) && target.close();
        }
    }
    ::closedir(dir);
    return ok;
}

// Gives the temporary `temporary` its final name without replacing anything. `taken` is set
// when the name exists; other failures leave it false.
bool publish(const QByteArray &temporary, const QByteArray &target, bool isFolder, bool *taken)
{
    *taken = false;
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(),
                    RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) {
        *taken = true;
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // A file system without that rename: claim the name first, atomically.
    if (!isFolder) {
        if (::link(temporary.constData(), target.constData()) != 0) {
            *taken = errno == EEXIST;
            return false;
        }
        ::unlink(temporary.constData());
        return true;
    }
    if (::mkdir(target.constData(), 0700) != 0) {
        *taken = errno == EEXIST;
        return false;
    }
    // An empty folder of our own is the one thing a rename may replace.
    if (::rename(temporary.constData(), target.constData()) != 0) {
        ::rmdir(target.constData());
        return false;
    }
    return true;
}

void removeTemporary(const QString &path, bool isFolder)
{
    if (isFolder)
        QDir(path).removeRecursively();
    else
        ::unlink(encoded(path).constData());
}

// Whether the folder `source` (its stat) is the documents folder or one of the folders that hold
// it: its copy would go into itself and grow until the disk or the descriptors run out.
bool holdsDocuments(const struct stat &source, const QString &documents)
{
    QString path = QFileInfo(documents).canonicalFilePath();
    if (path.isEmpty())
        return false;
    for (;;) {
        struct stat info;
        if (::stat(encoded(path).constData(), &info) == 0 && info.st_dev == source.st_dev &&
            info.st_ino == source.st_ino)
            return true;
        if (path == QLatin1String("/"))
            return false;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        path = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    }
}

// A source path whose name the file name encoding could not read (bytes that are not UTF-8 come
// back as U+FFFD) names no file. Finds the one entry of its folder that reads the same and gives
// its bytes; the path's own bytes when there is none or more than one.
QByteArray sourceBytes(const QString &path)
{
    const QByteArray bytes = encoded(path);
    const QString cleaned = QDir::cleanPath(path);
    const qsizetype slash = cleaned.lastIndexOf(QLatin1Char('/'));
    const QString name = cleaned.mid(slash + 1);
    if (!name.contains(QChar::ReplacementCharacter) || slash < 0)
        return bytes;
    struct stat info;
    if (::lstat(bytes.constData(), &info) == 0)
        return bytes;
    const QByteArray folder = encoded(slash == 0 ? QStringLiteral("/") : cleaned.left(slash));
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return bytes;
    QByteArray found;
    int matches = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (QFile::decodeName(entry->d_name) == name) {
            found = entry->d_name;
            ++matches;
        }
    }
    ::closedir(dir);
    if (matches != 1)
        return bytes;
    return (folder == "/" ? folder : folder + '/') + found;
}

QString temporaryTemplate(const QString &folder)
{
    return Leftovers::documentsCopyTemplate(folder);
}

} // namespace

AttachmentStore::AttachmentStore()
    : m_settings(&Settings::shared())
{}

AttachmentStore::AttachmentStore(const Settings &settings)
    : m_settings(&settings)
{}

QString AttachmentStore::folder() const
{
    return m_settings->stringForKey(StoragePaths::docPathKey);
}

bool AttachmentStore::isUsableFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat info;
    const QByteArray name = encoded(path);
    return ::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(name.constData(), W_OK | X_OK) == 0;
}

QString AttachmentStore::folderAlertText(FolderUse use)
{
    QString text = QStringLiteral(
        "Der in den Einstellungen angegebene Ordner für Dateien ist nicht vorhanden oder "
        "beschreibbar.");
    if (use == FolderUse::InvoicePdfs)
        text += QStringLiteral(" Somit können keine PDFs der Rechnungen angehängt werden.");
    return text;
}

QString AttachmentStore::copyFailedText(const QString &sourcePath)
{
    const QString cleaned = QDir::cleanPath(sourcePath);
    const QString name = cleaned.mid(cleaned.lastIndexOf(QLatin1Char('/')) + 1);
    return QStringLiteral("Die Datei „%1“ konnte nicht in den Ordner für Dateien kopiert werden.")
        .arg(name);
}

bool AttachmentStore::checkFolder(FolderUse use) const
{
    if (isUsableFolder(folder()))
        return true;
    Alerts::current().run(UiText::verbatim(QStringLiteral("Achtung!")),
                          UiText::verbatim(folderAlertText(use)),
                          {UiText::verbatim(QStringLiteral("OK"))});
    return false;
}

Result<QString> AttachmentStore::copy(const QString &sourcePath, const AttachmentName &name) const
{
    const QString documents = folder();
    // The alert says what went wrong after the sentence that a copy failed.
    const auto failed = [&](const char *why, const QString &reason) {
        qCWarning(lcAttachments, "Attachment copy of %s failed: %s (%s)", qPrintable(sourcePath),
                  why, std::strerror(errno));
        return Result<QString>::failure(copyFailedText(sourcePath) + QStringLiteral("\n\n") +
                                        reason);
    };
    if (!isUsableFolder(documents))
        return failed("documents folder not usable", folderAlertText(FolderUse::Attachments));

    Fd source(openSource(AT_FDCWD, sourceBytes(sourcePath).constData(), true));
    struct stat info;
    if (source.get() < 0 || ::fstat(source.get(), &info) != 0)
        return failed("source not readable", FileErrors::reason(errno, sourcePath));
    const bool isFolder = S_ISDIR(info.st_mode);
    if (!isFolder && !S_ISREG(info.st_mode)) {
        return failed("source is neither a file nor a folder",
                      QStringLiteral("Es ist weder eine Datei noch ein Ordner."));
    }
    if (isFolder && holdsDocuments(info, documents)) {
        return failed("source holds the documents folder",
                      QStringLiteral("Der Ordner ist der Ordner für Dateien selbst oder enthält "
                                     "ihn, er kann nicht in sich selbst kopiert werden."));
    }

    QByteArray temporary = encoded(temporaryTemplate(documents));
    bool copied = false;
    if (isFolder) {
        if (!::mkdtemp(temporary.data()))
            return failed("no temporary folder", FileErrors::reason(errno, documents));
        Fd made(::open(temporary.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        copied = made.get() >= 0 && copyTree(source.get(), made.get());
        if (copied)
            takeAttributes(made.get(), info);
    } else {
        Fd target(::mkostemp(temporary.data(), O_CLOEXEC));
        if (target.get() < 0)
            return failed("no temporary file", FileErrors::reason(errno, documents));
        copied = copyOpenFile(source.get(), target.get()) && target.close();
    }
    const QString temporaryPath = QFile::decodeName(temporary);
    if (!copied) {
        const int error = errno;
        removeTemporary(temporaryPath, isFolder);
        errno = error;
        // A write fails for the folder, anything else for what was read.
        const bool written = error == ENOSPC || error == EROFS || error == EFBIG ||
                             error == EDQUOT;
        return failed("copy failed", FileErrors::reason(error, written ? documents : sourcePath));
    }

    for (int number = 1; number <= maxNumber; ++number) {
        const QString target = documents + QLatin1Char('/') + name.fileName(number);
        bool taken = false;
        if (publish(temporary, encoded(target), isFolder, &taken))
            return Result<QString>::success(target);
        if (!taken)
            break;
    }
    const int error = errno;
    removeTemporary(temporaryPath, isFolder);
    errno = error;
    return failed("no free name", error == EEXIST
                                      ? QStringLiteral("Im Ordner für Dateien ist kein freier "
                                                       "Name mehr für sie.")
                                      : FileErrors::reason(error, documents));
}

Result<QString> AttachmentStore::write(const QByteArray &data, const AttachmentName &name) const
{
    const QString documents = folder();
    const QString shownName = name.fileName();
    const auto failed = [&](const char *why) {
        qCWarning(lcAttachments, "Writing %s into the documents folder failed: %s (%s)",
                  qPrintable(shownName), why, std::strerror(errno));
        return Result<QString>::failure(copyFailedText(shownName));
    };
    if (!isUsableFolder(documents))
        return failed("documents folder not usable");

    QByteArray temporary = encoded(temporaryTemplate(documents));
    Fd target(::mkostemp(temporary.data(), O_CLOEXEC));
    if (target.get() < 0)
        return failed("no temporary file");
    const QString temporaryPath = QFile::decodeName(temporary);
    if (!writeAll(target.get(), data.constData(), size_t(data.size())) ||
        ::fchmod(target.get(), 0644) != 0 || !target.close()) {
        const int error = errno;
        removeTemporary(temporaryPath, false);
        errno = error;
        return failed("write failed");
    }
    for (int number = 1; number <= maxNumber; ++number) {
        const QString path = documents + QLatin1Char('/') + name.fileName(number);
        bool taken = false;
        if (publish(temporary, encoded(path), false, &taken))
            return Result<QString>::success(path);
        if (!taken)
            break;
    }
    const int error = errno;
    removeTemporary(temporaryPath, false);
    errno = error;
    return failed("no free name");
}

bool AttachmentStore::removeCopy(const QString &storedPath) const
{
    const QString documents = QFileInfo(folder()).canonicalFilePath();
    const QFileInfo copy(storedPath);
    // The copy's own name is not resolved: a link put in its place is never followed.
    if (documents.isEmpty() || storedPath.isEmpty() || copy.isSymLink() ||
        QFileInfo(copy.absolutePath()).canonicalFilePath() != documents)
        return false;
    bool removed = false;
    if (copy.isDir())
        removed = QDir(copy.absoluteFilePath()).removeRecursively();
    else if (copy.isFile())
        removed = QFile::remove(copy.absoluteFilePath());
    if (!removed)
        qCWarning(lcAttachments, "Attachment copy %s was not removed", qPrintable(storedPath));
    return removed;
}

QString AttachmentStore::copyOrAlert(const QString &sourcePath, const AttachmentName &name) const
{
    const Result<QString> stored = copy(sourcePath, name);
    if (stored.ok())
        return stored.value;
    Alerts::current().run("Fehler!", UiText::verbatim(stored.error));
    return QString();
}
