#include "entries/documentcopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DocumentCopy {

bool isUsableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.exists() && info.isDir() && info.isWritable();
}

QString attachmentName(const QString &receiptNumber, const QString &sourcePath, qint64 seconds)
{
    const QString fileName = QFileInfo(sourcePath).fileName();
    // The extension is what follows the last point; a name without one ends in a bare point.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString ext = dot > 0 ? fileName.mid(dot + 1) : QString();
    QString receipt = receiptNumber;
    receipt.remove(QLatin1Char('/'));
    const QString stem = receiptNumber.isEmpty()
                             ? QStringLiteral("%1_%2").arg(base).arg(seconds)
                             : QStringLiteral("%1_%2_%3").arg(receipt, base).arg(seconds);
    return stem + QLatin1Char('.') + ext;
}

Result<QString> copyIntoFolder(const QString &sourcePath, const QString &folder,
                               const QString &fileName)
{
    if (!isUsableFolder(folder))
        return Result<QString>::failure(folderMessage);
    const QString shownName = QFileInfo(sourcePath).fileName();
    const QFileInfo source(sourcePath);
    if (!source.isFile() || !source.isReadable())
        return Result<QString>::failure(failedMessage.arg(shownName));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= 0 ? fileName.left(dot) : fileName;
    const QString tail = dot >= 0 ? fileName.mid(dot) : QString();
    const QDir dir(folder);
    for (int n = 1; n < 10000; ++n) {
        const QString candidate =
            dir.filePath(n == 1 ? fileName : QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(tail));
        if (QFileInfo::exists(candidate))
            continue;
        // QFile::copy writes a temporary file beside the target and renames it at the end: a
        // failed copy leaves nothing, and an existing file is never replaced.
        if (QFile::copy(sourcePath, candidate))
            return Result<QString>::success(candidate);
        if (!QFileInfo::exists(candidate))
            break;
    }
    return Result<QString>::failure(failedMessage.arg(shownName));
}

} // namespace DocumentCopy
