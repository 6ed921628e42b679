#include "attachments/attachmentpath.h"

#include "app/storagepaths.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace AttachmentPath {

Checked check(const QString &stored, const QStringList &documentsFolders, Allow allow)
{
    Checked checked;
    if (stored.isEmpty())
        return checked;
    checked.verdict = Verdict::Outside;
    if (documentsFolders.isEmpty() || QDir::isRelativePath(stored))
        return checked;
    // ".." is refused as written, before anything resolves it: a stored path never needs one.
    for (const QStringView part : QStringView(stored).split(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            return checked;
    }
    struct stat info;
    if (::lstat(QFile::encodeName(stored).constData(), &info) != 0) {
        checked.verdict = Verdict::Missing;
        return checked;
    }
    const bool folder = S_ISDIR(info.st_mode);
    if (!S_ISREG(info.st_mode) && !(folder && allow == Allow::FilesAndFolders))
        return checked; // a link, a device, a pipe, or a folder where a file is wanted
    // Resolved, the path must still lie below one of the folders, itself resolved: a folder link
    // on the way may lead from one documents folder to another, never out of them.
    const QString resolved = QFileInfo(stored).canonicalFilePath();
    if (resolved.isEmpty())
        return checked;
    for (const QString &folder : documentsFolders) {
        const QString root = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
        if (root.isEmpty())
            continue;
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        if (resolved.startsWith(prefix)) {
            checked.verdict = Verdict::Inside;
            checked.resolved = resolved;
            return checked;
        }
    }
    return checked;
}

Checked check(const QString &stored, Allow allow)
{
    return check(stored, StoragePaths::documentsFolders(Settings::shared()), allow);
}

} // namespace AttachmentPath
