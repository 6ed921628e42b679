#include "platform/checkedwrite.h"

#include "platform/fileerrors.h"
#include "platform/ownerfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcCheckedWrite, "kolvar.files")

namespace CheckedWrite {

namespace {

constexpr int kCopyChunk = 1 << 20;

// Where the bytes go: the target, or the file a link there names (QSaveFile's rule).
QString resolvedTarget(const QString &path)
{
    QFileInfo info(path);
    int depth = 128;
    while (--depth > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

QString randomLetters(int count)
{
    static const char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i)
        text += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return text;
}

// Opens a new temporary beside the target with `mode` (the umask applies, as to any new
// file). -1 with errno set when none can be made.
int openTemporary(const QString &target, mode_t mode, QString *name)
{
    QString pattern = temporaryTemplate(target);
    pattern.chop(6);
    for (int attempt = 0; attempt < 64; ++attempt) {
        *name = pattern + randomLetters(6);
        const int handle = ::open(QFile::encodeName(*name).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (handle >= 0 || errno != EEXIST)
            return handle;
    }
    return -1;
}

// A file that is to stay: restricted when it is one of the program's own.
Result<void> keep(const QString &target, Mode mode)
{
    if (mode == Mode::OwnerOnly)
        OwnerFiles::restrictPath(target);
    return Result<void>::success();
}

// Renames without replacing: false with EEXIST when a file is there.
bool renameKeeping(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a second name made only where none is, then the first
    // one dropped.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

// The reason of the device's last failure, named by the target (the temporary's name means
// nothing to the user). Reads errno first.
QString deviceReason(const QFile &file, const QString &target)
{
    const int error = errno;
    if (error != 0)
        return FileErrors::reason(error, target);
    return FileErrors::reason(file.error() == QFileDevice::ResourceError ? ENOSPC : EIO, target);
}

// Makes the rename itself lasting; a folder that cannot be synced costs nothing but that.
void syncFolder(const QString &target)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

Result<void> writeChecked(const QString &path, const Writer &writer, Mode mode, Existing existing)
{
    const QString target = resolvedTarget(path);
    const QByteArray encodedTarget = QFile::encodeName(target);
    struct stat info;
    const bool exists = ::stat(encodedTarget.constData(), &info) == 0;
    if (exists && existing == Existing::Keep)
        return keep(target, mode);

    QString temporary;
    errno = 0;
    const int handle = openTemporary(
        target, mode == Mode::OwnerOnly ? mode_t(S_IRUSR | S_IWUSR) : mode_t(0666), &temporary);
    if (handle < 0)
        return Result<void>::failure(FileErrors::reason(errno, target));
    const QByteArray encodedTemporary = QFile::encodeName(temporary);
    bool committed = false;
    const auto removeTemporary = qScopeGuard([&] {
        if (!committed)
            ::unlink(encodedTemporary.constData());
    });

    QFile file;
    if (!file.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return Result<void>::failure(FileErrors::reason(EIO, target));
    }
    if (mode == Mode::OwnerOnly)
        OwnerFiles::restrict(file); // also where a folder's default rights would give more
    else if (exists && ::fchmod(handle, info.st_mode & 0777) != 0)
        qCWarning(lcCheckedWrite) << "rights of" << target << "not kept:" << errno;

    // The reason is read right after the call that failed, while errno still tells it.
    errno = 0;
    const bool written = writer(file) && file.flush() && file.error() == QFileDevice::NoError;
    if (!written)
        return Result<void>::failure(deviceReason(file, target));
    // What the device took must be on the disk: a short write would leave a cut file.
    if (file.size() != file.pos())
        return Result<void>::failure(FileErrors::reason(ENOSPC, target));
    errno = 0;
    if (::fsync(handle) != 0)
        return Result<void>::failure(FileErrors::reason(errno, target));
    errno = 0;
    file.close();
    if (file.error() != QFileDevice::NoError)
        return Result<void>::failure(deviceReason(file, target));

    errno = 0;
    if (existing == Existing::Keep) {
        if (!renameKeeping(encodedTemporary, encodedTarget)) {
            if (errno == EEXIST) // came meanwhile: it stays
                return keep(target, mode);
            return Result<void>::failure(FileErrors::reason(errno, target));
        }
    } else if (::rename(encodedTemporary.constData(), encodedTarget.constData()) != 0) {
        return Result<void>::failure(FileErrors::reason(errno, target));
    }
    committed = true;
    syncFolder(target);
    return Result<void>::success();
}

} // namespace

QString temporaryTemplate(const QString &path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath())
        .filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".kolvar-save-XXXXXX"));
}

Result<void> write(const QString &path, const QByteArray &bytes, Mode mode)
{
    return writeChecked(
        path, [&bytes](QIODevice &device) { return device.write(bytes) == bytes.size(); }, mode,
        Existing::Replace);
}

Result<void> write(const QString &path, const Writer &writer, Mode mode)
{
    return writeChecked(path, writer, mode, Existing::Replace);
}

Result<void> copy(const QString &from, const QString &path, Mode mode, Existing existing)
{
    if (existing == Existing::Keep && QFileInfo::exists(resolvedTarget(path)))
        return keep(resolvedTarget(path), mode);
    QFile source(from);
    errno = 0;
    if (!source.open(QIODevice::ReadOnly))
        return Result<void>::failure(FileErrors::reason(source, FileErrors::Access::Read));
    QString readFailure;
    Result<void> result = writeChecked(
        path,
        [&](QIODevice &device) {
            QByteArray chunk(kCopyChunk, Qt::Uninitialized);
            for (;;) {
                errno = 0;
                const qint64 read = source.read(chunk.data(), chunk.size());
                if (read < 0) {
                    readFailure = FileErrors::reason(source, FileErrors::Access::Read);
                    return false;
                }
                if (read == 0)
                    return true;
                if (device.write(chunk.constData(), read) != read)
                    return false;
            }
        },
        mode, existing);
    if (!readFailure.isEmpty())
        return Result<void>::failure(readFailure);
    return result;
}

} // namespace CheckedWrite
