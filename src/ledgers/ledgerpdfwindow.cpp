#include "ledgers/ledgerpdfwindow.h"

#include "ledgers/ledgertext.h"
#include "statement/pdfprinting.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QVBoxLayout>

LedgerPdfWindow::LedgerPdfWindow(const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_document(new QPdfDocument(this))
    , m_view(new QPdfView(this))
{
    setWindowTitle(title);
    resize(700, 860);
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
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

bool LedgerPdfWindow::showReport(const LedgerPrint::Report &report, const QString &fileName)
{
    const QByteArray bytes = LedgerPrint::pdf(report);
    if (!LedgerText::writeFile(LedgerText::pdfPath(fileName), bytes))
        return false;
    m_report = report;
    m_bytes = bytes;
    m_document->close();
    auto *buffer = new QBuffer(m_document);
    buffer->setData(m_bytes);
    buffer->open(QIODevice::ReadOnly);
    m_document->load(buffer);
    show();
    raise();
    activateWindow();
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
