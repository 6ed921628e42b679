#include "attachments/attachmentpath.h"

#include "app/storagepaths.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace AttachmentPath {

Checked check(const QString &stored, const QString &documentsFolder, Allow allow)
{
    Checked checked;
    if (stored.isEmpty())
        return checked;
    checked.verdict = Verdict::Outside;
    if (documentsFolder.isEmpty() || QDir::isRelativePath(stored))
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
    const QString root = QFileInfo(documentsFolder).canonicalFilePath();
    const QString resolved = QFileInfo(stored).canonicalFilePath();
    if (root.isEmpty() || resolved.isEmpty())
        return checked;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!resolved.startsWith(prefix))
        return checked;
    checked.verdict = Verdict::Inside;
    checked.resolved = resolved;
    return checked;
}

Checked check(const QString &stored, Allow allow)
{
    return check(stored, Settings::shared().stringForKey(StoragePaths::docPathKey), allow);
}

} // namespace AttachmentPath
