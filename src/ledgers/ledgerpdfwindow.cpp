#include "ledgers/ledgerpdfwindow.h"

#include "controls/windowgeometry.h"
#include "journal/pdfpagesview.h"
#include "ledgers/ledgertext.h"
#include "platform/longwork.h"
#include "print/printthread.h"
#include "statement/pdfprinting.h"

#include <QBuffer>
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
    auto bytes = std::make_shared<QByteArray>();
    LongJob job;
    job.name = UiText::verbatim(windowTitle());
    job.window = parentWidget() ? parentWidget()->window() : static_cast<QWidget *>(this);
    job.work = [report, bytes](JobControl &control) {
        PrintThread::ProgressScope scope(
            [&control](double share) { return control.progress(share); });
        *bytes = LedgerPrint::pdf(report);
    };
    QPointer<LedgerPdfWindow> self(this);
    job.done = [self, report, bytes, fileName](bool finished) {
        if (!self || !finished)
            return;
        if (!LedgerText::writeFile(LedgerText::pdfPath(fileName), *bytes))
            return;
        self->m_report = report;
        self->m_bytes = *bytes;
        self->m_document->close();
        auto *buffer = new QBuffer(self->m_document);
        buffer->setData(self->m_bytes);
        buffer->open(QIODevice::ReadOnly);
        self->m_document->load(buffer);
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
