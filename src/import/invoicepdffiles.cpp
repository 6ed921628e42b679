/*
 * Picks a writable folder, builds a file name for an invoice PDF and writes the bytes there.
 * writeNewFile() asks fileName() for one candidate after another until a name can be created. An
 * empty string stands for failure, so a returned folder or path has to be tested before use.
 */
#include "import/invoicepdffiles.h"

#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>

namespace InvoicePdfFiles {

QString documentsFolder(const Settings &settings)
{
    const QString path = settings.stringForKey(QStringLiteral("prefsDocPath"));
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    if (!info.isDir() || !info.isWritable())
        return QString();
    return path;
}

QString missingFolderText()
{
    return QStringLiteral("Der in den Einstellungen angegebene Ordner für Dateien ist nicht "
                          "vorhanden oder beschreibbar. Somit können keine PDFs der Rechnungen "
                          "angehängt werden.");
}

QString fileName(const QString &name, qint64 seconds, const QString &suffix)
{
    QString safe = name;
    safe.remove(QLatin1Char('/'));
    safe.remove(QChar(0));
    // Runs after the slashes are gone, since removing them can bring a dot to the front: "/.a"
    // becomes ".a" and then "_a".
    if (safe.startsWith(QLatin1Char('.')))
        safe[0] = QLatin1Char('_');
    const QString tail = QStringLiteral("_%1%2.pdf").arg(seconds).arg(suffix);
    // Names are limited to 255 bytes; the invoice number gives way, whole characters at a time.
    while (!safe.isEmpty() && (safe + tail).toUtf8().size() > 255) {
        safe.chop(1);
        // A character outside the BMP takes two UTF-16 units; half of it must not stay behind.
        if (!safe.isEmpty() && safe.back().isHighSurrogate())
            safe.chop(1);
    }
    return safe + tail;
}

QString writeNewFile(const QString &folder, const QString &name, qint64 seconds,
                     const QByteArray &bytes)
{
    const QDir dir(folder);
    for (int n = 1; n < 1000; ++n) {
        const QString path =
            dir.filePath(fileName(name, seconds, n == 1 ? QString() : QStringLiteral("_%1").arg(n)));
        // Claim the name first: only a name this call created is ever replaced.
        QFile claim(path);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A taken name leads to the next number; any other failure would meet every number
            // alike, so it ends the search.
            if (QFileInfo::exists(path))
                continue;
            return QString();
        }
        claim.close();
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            return path;
        // Removes the empty claim, so a failed write leaves no zero-byte PDF.
        QFile::remove(path);
        return QString();
    }
    return QString();
}

} // namespace InvoicePdfFiles
