#include "ledgers/ledgerpdfwindow.h"

#include "ledgers/ledgertext.h"
#include "print/printerdocument.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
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

void LedgerPdfWindow::printReport(const LedgerPrint::Report &report, QPrinter &printer)
{
    const std::unique_ptr<PrinterDocument> document = LedgerPrint::document(report);
    document->layout();
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const double scale = printer.resolution() / 72.0;
    bool first = true;
    for (const auto &page : document->pages()) {
        if (!first)
            printer.newPage();
        first = false;
        painter.save();
        painter.scale(scale, scale);
        page->draw(&painter);
        painter.restore();
    }
    painter.end();
}

void LedgerPdfWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printReport(m_report, printer);
}
