#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

// The fixed files of the period documents in the application-support folder, each replaced by
// every run of its writer.
namespace StatementFiles {

// "Abrechnung.pdf": the statement made last.
QString statementPath();
// "PDFPreviewTab.html" and "PDFPreviewTab.pdf": the overview made last.
QString overviewHtmlPath();
QString overviewPdfPath();

// Removes both overview files (a new statement makes them stale); failures are ignored.
void removeOverviewFiles();

// Writes a file of the folder in one piece, making the folder when missing.
Result<void> write(const QString &path, const QByteArray &bytes);

} // namespace StatementFiles
