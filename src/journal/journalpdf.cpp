/*
 * Reads an HTML file whole, decodes it as UTF-8 and hands it with a footer to a save-to-file print
 * job, whose error text is the result; a file that cannot be opened ends the call before a print
 * job starts.
 */
#include "journal/journalpdf.h"

#include "platform/paths.h"
#include "statement/printjob.h"
#include "platform/fileerrors.h"

#include <QDir>
#include <QFile>
#include <QObject>

namespace JournalPdf {

QString htmlPath()
{
    return Paths::applicationSupportFolder() + QStringLiteral("/PDFJournal.html");
}

QString pdfPath()
{
    return Paths::applicationSupportFolder() + QStringLiteral("/PDFJournal.pdf");
}

QString print(const QString &htmlPath, const QString &pdfPath, const QString &footer)
{
    QFile file(htmlPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return QObject::tr("Die Datei „%1“ konnte nicht gelesen werden (%2).")
            .arg(QDir::toNativeSeparators(htmlPath), FileErrors::reason(file));
    }
    return PrintJob::saveToFile(QString::fromUtf8(file.readAll()), footer, pdfPath).error;
}

} // namespace JournalPdf
