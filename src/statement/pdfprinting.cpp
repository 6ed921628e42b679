#include "statement/pdfprinting.h"

#include "platform/alerts.h"
#include "statement/printjob.h"
#include "platform/fileerrors.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>

namespace PdfPrinting {

void printPdfFile(const QString &path, QWidget *parent)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Alerts::current().run("Fehler!", UiText("Die Datei „%1“ konnte nicht gelesen werden: %2")
                                             .shown()
                                             .arg(path, FileErrors::reason(file)));
        return;
    }
    const QByteArray pdf = file.readAll();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const Result<void> printed = printPdf(pdf, printer);
    if (!printed.ok())
        Alerts::current().run("Fehler!", printed.error);
}

Result<void> printPdf(const QByteArray &pdf, QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return PrintJob::writeFile(printer.outputFileName(), pdf);

    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0)
        return Result<void>::failure(UiText("Das PDF konnte nicht gelesen werden.").shown());

    QPainter painter;
    if (!painter.begin(&printer))
        return Result<void>::failure(
            UiText("Der Drucker konnte nicht angesprochen werden.").shown());
    const qreal scale = printer.resolution() / 72.0;
    const QRectF sheet = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0)
            printer.newPage();
        const QSize size = (document.pagePointSize(page) * scale).toSize();
        const QImage image = document.render(page, size);
        // Centred on the sheet, in the painter's coordinates (which start at the printable area).
        const QPointF at((sheet.width() - size.width()) / 2 - (printable.left() - sheet.left()),
                         (sheet.height() - size.height()) / 2 - (printable.top() - sheet.top()));
        painter.drawImage(at, image);
    }
    painter.end();
    return Result<void>::success();
}

} // namespace PdfPrinting
