/*
 * Builds the sheet and swaps between two states, the PDF view and a busy bar in its place.
 * showPdf() feeds the view through a chain: the document reads from a buffer, and the buffer reads
 * from the sheet's own copy of the bytes. That chain has to be taken down from the document
 * backwards.
 */
#include "statement/periodprintsheet.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QPdfDocument>
#include <QPdfView>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

PeriodPrintSheet::PeriodPrintSheet(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("tabJournalPrintWindow"));
    setWindowTitle(tr("Abrechnung drucken"));
    setWindowModality(Qt::WindowModal);

    m_document = new QPdfDocument(this);
    m_view = new QPdfView;
    m_view->setObjectName(QStringLiteral("tabPDFView"));
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setDocument(m_document);
    m_indicator = new QProgressBar;
    m_indicator->setObjectName(QStringLiteral("tabPDFViewIndicator"));
    // An equal minimum and maximum make the bar run without a percentage.
    m_indicator->setRange(0, 0);
    m_indicator->hide();

    previewButton = new QPushButton(tr("Vorschau der Abrechnung"));
    previewButton->setObjectName(QStringLiteral("previewJournalButton"));
    printButton = new QPushButton(tr("Abrechnung drucken …"));
    printButton->setObjectName(QStringLiteral("printJournalButton"));
    closeButton = new QPushButton(tr("Schließen"));
    closeButton->setObjectName(QStringLiteral("closeTabJournalPrintButton"));
    // Push buttons in a dialog are auto-default, so Return could otherwise set off a preview or a
    // print.
    for (QPushButton *button : {previewButton, printButton, closeButton})
        button->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(previewButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    buttons->addWidget(printButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_indicator);
    layout->addLayout(buttons);
    resize(720, 820);
}

PeriodPrintSheet::~PeriodPrintSheet()
{
    // m_bytes is destroyed as a member before QObject deletes the child document and buffer, so
    // the document is closed while its data still exists.
    m_document->close();
}

void PeriodPrintSheet::setBusy(bool busy)
{
    m_view->setVisible(!busy);
    m_indicator->setVisible(busy);
    // The buttons act on the statement the sheet's job makes: off until it is there.
    previewButton->setEnabled(!busy);
    printButton->setEnabled(!busy);
}

bool PeriodPrintSheet::isBusy() const
{
    // Asks relative to the sheet, so the answer is right even while the sheet itself is not shown.
    return m_indicator->isVisibleTo(this);
}

void PeriodPrintSheet::showPdf(const QByteArray &pdf)
{
    // The order matters: the document lets go of the buffer before it is deleted, and the buffer
    // is gone before the bytes it points to are replaced. With empty bytes the document simply
    // stays closed.
    m_document->close();
    delete m_buffer;
    m_bytes = pdf;
    m_buffer = new QBuffer(&m_bytes, this);
    m_buffer->open(QIODevice::ReadOnly);
    if (!m_bytes.isEmpty())
        m_document->load(m_buffer);
}

int PeriodPrintSheet::pageCount() const
{
    return m_document->pageCount();
}
