/*
 * Writes scanned pages to a PDF at their paper size and creates the folder that a scan's PDF goes
 * into.
 */
#include "attachments/scanpdf.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

Result<void> ScanPdf::write(const QList<ScannedPage> &pages, const QString &path)
{
    const QString failed = QStringLiteral("Das PDF des Scans konnte nicht geschrieben werden");
    if (pages.isEmpty())
        return Result<void>::failure(failed);
    {
        // Writer and painter live in this inner block so that both are gone before the file size
        // is checked.
        QPdfWriter writer(path);
        writer.setCreator(QStringLiteral("Kolvar"));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const ScannedPage &page = pages.at(i);
            const int dpi = page.dpi > 0 ? page.dpi : 72;
            // A page of 2480 × 3508 pixels at 300 dpi becomes 595.2 × 841.92 points. Without a
            // resolution, 72 dpi makes one pixel one point.
            const QSizeF points(page.image.width() * 72.0 / dpi, page.image.height() * 72.0 / dpi);
            // The size applies to the page begun next, so it has to be set before begin() or
            // newPage().
            writer.setPageSize(
                QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
            if (i == 0) {
                if (!painter.begin(&writer))
                    return Result<void>::failure(failed);
            } else if (!writer.newPage()) {
                return Result<void>::failure(failed);
            }
            const QRect target(0, 0, writer.width(), writer.height());
            painter.drawImage(target, page.image);
        }
        if (!painter.end())
            return Result<void>::failure(failed);
    }
    // A missing file also reports size 0 and so counts as a failure.
    if (QFile(path).size() <= 0)
        return Result<void>::failure(failed);
    return Result<void>::success();
}

QString ScanPdf::newScanFolder()
{
    const QString base = Paths::applicationSupportFolder();
    if (!QDir().mkpath(base))
        return QString();
    QTemporaryDir folder(base + QStringLiteral("/Scan-XXXXXX"));
    if (!folder.isValid())
        return QString();
    // Otherwise the folder would be deleted on return; removing it is now up to the caller.
    folder.setAutoRemove(false);
    return folder.path();
}
