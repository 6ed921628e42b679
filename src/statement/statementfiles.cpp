/*
 * Builds the paths of the period documents from the application-support folder on each call, and
 * writes or removes the files there.
 */
#include "statement/statementfiles.h"

#include "platform/paths.h"
#include "statement/printjob.h"

#include <QDir>
#include <QFile>

namespace StatementFiles {

QString statementPath()
{
    // The name is appended as is, so the folder string has to end with a separator.
    return Paths::applicationSupportFolder() + QStringLiteral("Abrechnung.pdf");
}

QString overviewHtmlPath()
{
    return Paths::applicationSupportFolder() + QStringLiteral("PDFPreviewTab.html");
}

QString overviewPdfPath()
{
    return Paths::applicationSupportFolder() + QStringLiteral("PDFPreviewTab.pdf");
}

void removeOverviewFiles()
{
    QFile::remove(overviewHtmlPath());
    QFile::remove(overviewPdfPath());
}

Result<void> write(const QString &path, const QByteArray &bytes)
{
    // Makes only the support folder, not other parents of `path`; mkpath's result is dropped, so
    // callers see just what writeFile returns.
    QDir().mkpath(Paths::applicationSupportFolder());
    return PrintJob::writeFile(path, bytes);
}

} // namespace StatementFiles
