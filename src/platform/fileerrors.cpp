/*
 * Puts failed file operations into German sentences. The overload that takes an errno value holds
 * all the wording; the other functions settle on such a value and pass it on. They save errno
 * before anything else, because the path checks that follow may change it, and only when it is
 * zero do they judge from Qt's error kind or from the path as it is now.
 */
#include "platform/fileerrors.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

namespace FileErrors {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Works on the path's text, so the file itself need not exist; a relative path is taken from the
// working directory.
QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

QString reason(int error, const QString &path, Access access)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        // The error alone does not tell which part is missing. For /a/b/c.txt the sentence names
        // /a/b when that is no folder, otherwise the file.
        if (!path.isEmpty() && !QFileInfo(folderOf(path)).isDir())
            return QStringLiteral("Der Ordner „%1“ ist nicht erreichbar.").arg(shown(folderOf(path)));
        return QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(shown(path));
    case EACCES:
    case EPERM:
        if (access == Access::Read)
            return QStringLiteral("Keine Leseberechtigung für „%1“.").arg(shown(path));
        return QStringLiteral("Keine Schreibberechtigung für „%1“.").arg(shown(path));
    case ENOSPC:
#ifdef EDQUOT
    // A used-up quota reads as a full disk; the guard is for systems that do not define it.
    case EDQUOT:
#endif
        return QStringLiteral("Der Datenträger ist voll.");
    case EROFS:
        return QStringLiteral("Der Datenträger von „%1“ ist schreibgeschützt.").arg(shown(path));
    case EISDIR:
        return QStringLiteral("„%1“ ist ein Ordner, keine Datei.").arg(shown(path));
    case ENAMETOOLONG:
        return QStringLiteral("Der Name „%1“ ist zu lang.").arg(shown(path));
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Es sind zu viele Dateien geöffnet.");
    case EIO:
        return QStringLiteral("Der Datenträger meldet einen Lese- oder Schreibfehler.");
    default:
        break;
    }
    return QStringLiteral("Systemfehler %1").arg(error);
}

QString reasonForPath(const QString &path)
{
    // Successful calls need not reset errno, so a caller clears it before the operation if zero is
    // to mean that no reason was given.
    const int error = errno;
    if (error != 0)
        return reason(error, path);
    if (!QFileInfo::exists(folderOf(path)))
        return reason(ENOENT, path);
    return reason(EIO, path);
}

QString reason(const QFileDevice &file, Access access)
{
    const int error = errno;
    const QString path = file.fileName();
    // A file that failed to open has no open mode, so there the caller's `access` still decides.
    if ((file.openMode() & QIODevice::ReadWrite) == QIODevice::ReadOnly)
        access = Access::Read;
    if (error != 0)
        return reason(error, path, access);
    // Without errno, judge from what Qt saw and what the path looks like now.
    const QFileInfo info(path);
    switch (file.error()) {
    case QFileDevice::NoError:
        return reason(EIO, path);
    case QFileDevice::OpenError:
        // With the folder and the file in place and the path no folder, a missing permission is
        // the reason left to name.
        if (!QFileInfo::exists(info.absolutePath()) || !info.exists())
            return reason(ENOENT, path);
        if (info.isDir())
            return reason(EISDIR, path);
        return reason(EACCES, path, access);
    case QFileDevice::PermissionsError:
        return reason(EACCES, path, access);
    case QFileDevice::ResourceError:
        return reason(ENOSPC, path);
    default:
        break;
    }
    // For the remaining kinds only a missing folder can be told from the path; the rest is
    // reported as a read or write error.
    if (!QFileInfo::exists(info.absolutePath()))
        return reason(ENOENT, path);
    return reason(EIO, path);
}

} // namespace FileErrors
