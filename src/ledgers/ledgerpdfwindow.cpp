#include "ledgers/ledgerpdfwindow.h"

#include "controls/windowgeometry.h"
#include "controls/pdfpagesview.h"
#include "controls/reportpreviewwindow.h"
#include "ledgers/ledgertext.h"
#include "platform/longwork.h"
#include "print/printthread.h"
#include "statement/pdfprinting.h"

#include <QDialogButtonBox>
#include <QPdfDocument>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

LedgerPdfWindow::LedgerPdfWindow(const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_document(new QPdfDocument(this))
    , m_view(new PdfPagesView(this))
{
    setWindowTitle(title);
    resize(700, 860);
    m_view->setDocument(m_document);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *print = buttons->addButton(tr("Drucken …"), QDialogButtonBox::ActionRole);
    print->setObjectName(QStringLiteral("printButton"));
    buttons->addButton(QDialogButtonBox::Close);
    connect(print, &QPushButton::clicked, this, &LedgerPdfWindow::print);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(buttons);
}

LedgerPdfWindow::~LedgerPdfWindow()
{
    // The view lets go of the document before the document goes.
    m_view->setDocument(nullptr);
}

bool LedgerPdfWindow::showReport(const LedgerPrint::Report &report, const QString &fileName)
{
    // Laid out and drawn as a long job; the file is written and the window shown at its end.
    struct Outcome
    {
        QByteArray bytes;
        // The print opened with its page sizes read, for the view.
        ReportPreviewWindow::OpenedDocument opened;
    };
    auto outcome = std::make_shared<Outcome>();
    LongJob job;
    job.name = UiText::verbatim(windowTitle());
    job.window = parentWidget() ? parentWidget()->window() : static_cast<QWidget *>(this);
    job.work = [report, outcome](JobControl &control) {
        PrintThread::ProgressScope scope(
            [&control](double share) { return control.progress(share); });
        outcome->bytes = LedgerPrint::pdf(report);
        // Reading thousands of pages' sizes is done here, not on the window's thread.
        if (!control.cancelled())
            outcome->opened = ReportPreviewWindow::openData(outcome->bytes);
    };
    QPointer<LedgerPdfWindow> self(this);
    job.done = [self, report, outcome, fileName](bool finished) {
        if (!self || !finished)
            return;
        if (!LedgerText::writeFile(LedgerText::pdfPath(fileName), outcome->bytes,
                                   CheckedWrite::Mode::OwnerOnly))
            return;
        self->m_report = report;
        self->m_bytes = outcome->bytes;
        if (outcome->opened) {
            QPdfDocument *old = self->m_document;
            self->m_document = outcome->opened.release();
            self->m_document->setParent(self);
            self->m_view->setDocument(self->m_document);
            delete old;
        } else {
            // Not readable: no pages, rather than those of the print before.
            self->m_document->close();
        }
        // Taller than a small screen: centred within its free area, the buttons on screen.
        WindowGeometry::centreAndShow(self);
    };
    LongWork::current().start(std::move(job));
    return true;
}

bool LedgerPdfWindow::printReport(const LedgerPrint::Report &report, QPagedPaintDevice &printer)
{
    return LedgerPrint::print(report, printer);
}

void LedgerPdfWindow::print()
{
    // The report is drawn onto the printer a page at a time, as for its PDF.
    const LedgerPrint::Report report = m_report;
    PdfPrinting::printDocument(windowTitle(), this, [report](QPagedPaintDevice &printer) {
        return printReport(report, printer);
    });
}
