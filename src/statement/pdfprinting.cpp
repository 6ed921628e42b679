/*
 * Asks for the printer first, then hands the drawing to LongWork as a job. The printer and a
 * success flag sit in shared pointers that the job's work and done callbacks both capture, so
 * neither depends on the locals of printDocument().
 */
#include "statement/pdfprinting.h"

#include "platform/alerts.h"
#include "platform/longwork.h"
#include "platform/panels.h"
#include "print/printthread.h"
#include "statement/printjob.h"
#include "platform/fileerrors.h"

#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QWidget>

#include <memory>

namespace PdfPrinting {

void printDocument(const QString &name, QWidget *window,
                   std::function<bool(QPagedPaintDevice &)> draw)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setDocName(name);
    // A cancelled dialog ends here: no job is started and `draw` is never called.
    if (!Panels::current().print(*printer, UiText("Drucken")))
        return;
    // Set by the work, read by the done callback. It stays false until `draw` returns true; an
    // unfinished job returns before it is looked at, so stopping raises no printer alert.
    auto printed = std::make_shared<bool>(false);
    LongJob job;
    job.name = UiText::verbatim(name);
    job.verb = LongJob::Print;
    job.window = window;
    job.work = [printer, printed, draw = std::move(draw)](JobControl &control) {
        PrintThread::ProgressScope scope(
            [&control](double share) { return control.progress(share); });
        *printed = draw(*printer);
    };
    job.done = [printer, printed](bool finished) {
        if (!finished) {
            // What a stopped print left in its file is no document.
            if (printer->outputFormat() == QPrinter::PdfFormat &&
                !printer->outputFileName().isEmpty())
                QFile::remove(printer->outputFileName());
            return;
        }
        if (!*printed) {
            Alerts::current().run("Fehler!",
                                  UiText("Der Drucker konnte nicht angesprochen werden."));
        }
    };
    LongWork::current().start(std::move(job));
}

} // namespace PdfPrinting
