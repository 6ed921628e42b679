#pragma once

#include "ledgers/ledgerprint.h"

#include <QDialog>

class QPdfDocument;
class PdfPagesView;
class QPagedPaintDevice;

// Shows a ledger's print as it was just built and sends that same print to a printer.
class LedgerPdfWindow : public QDialog
{
    Q_OBJECT

public:
    LedgerPdfWindow(const QString &title, QWidget *parent);
    ~LedgerPdfWindow() override;

    // Builds the PDF of the report as a long job, then keeps it in `fileName` of the
    // application-support folder and shows it; a file that cannot be written gets an alert
    // and nothing is shown; a cancelled job writes and shows nothing. True once started.
    bool showReport(const LedgerPrint::Report &report, const QString &fileName);

    QPdfDocument *document() const { return m_document; }

    // Draws the report's pages 1:1 onto the printer's pages as vectors, a page at a time;
    // false when the printer failed or the work was stopped.
    static bool printReport(const LedgerPrint::Report &report, QPagedPaintDevice &printer);

public Q_SLOTS:
    // Asks for the printer and prints, as a long job.
    void print();

private:
    QPdfDocument *m_document;
    PdfPagesView *m_view;
    LedgerPrint::Report m_report;
    QByteArray m_bytes;
};
