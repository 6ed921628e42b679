#pragma once

#include "attachments/sanescanner.h"
#include "platform/result.h"

#include <QList>
#include <QString>

// The PDF of a scan: one page per scanned page, each as large as the paper it came from
// (pixels ÷ dpi).
namespace ScanPdf {

Result<void> write(const QList<ScannedPage> &pages, const QString &path);

// A new empty folder for one scan under the application-support folder; empty on failure.
QString newScanFolder();

inline const QString fileName = QStringLiteral("Scan.pdf");

} // namespace ScanPdf
