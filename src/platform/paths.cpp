/*
 * Derives the program's folders from Qt's standard locations and normalises given paths. Nothing
 * here creates a folder. The two application data folders end in "/", so a file name can be
 * appended directly.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Paths {

QString applicationSupportFolder()
{
    // cleanPath() strips a trailing slash, so the slash is added afterwards.
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/Kolvar"))
           + QLatin1Char('/');
}

QString elsterOutboxFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/Winston/Ausgang"))
           + QLatin1Char('/');
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString homeFolder()
{
    return QDir::homePath();
}

QString expandTilde(const QString &path)
{
    if (path == QLatin1String("~"))
        return homeFolder();
    // mid(1) keeps the slash: "~/a" becomes the home folder plus "/a". A form such as "~name/a" is
    // returned unchanged.
    if (path.startsWith(QLatin1String("~/")))
        return homeFolder() + path.mid(1);
    return path;
}

QString canonicalFolder(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(expandTilde(path));
    const QString canonical = info.canonicalFilePath(); // resolves links when the folder exists
    // The canonical path is empty when the folder does not exist; the absolute path then serves,
    // with links unresolved.
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

} // namespace Paths
