#pragma once

#include <QDialog>

class QBuffer;
class QPdfDocument;
class QPdfView;
class QProgressBar;
class QPushButton;

// The print sheet of a period: the overview PDF with buttons to preview and print the
// statement. Window-modal over the main window.
class PeriodPrintSheet : public QDialog
{
    Q_OBJECT

public:
    explicit PeriodPrintSheet(QWidget *parent = nullptr);
    ~PeriodPrintSheet() override;

    QPushButton *previewButton = nullptr;
    QPushButton *printButton = nullptr;
    QPushButton *closeButton = nullptr;

    // The busy bar in place of the PDF while the overview is rendered; "Vorschau der
    // Abrechnung" and "Abrechnung drucken …" are off meanwhile.
    void setBusy(bool busy);
    bool isBusy() const;
    // Shows a PDF (the overview); empty bytes show nothing.
    void showPdf(const QByteArray &pdf);
    int pageCount() const;

private:
    QPdfView *m_view = nullptr;
    QProgressBar *m_indicator = nullptr;
    QPdfDocument *m_document = nullptr;
    QBuffer *m_buffer = nullptr;
    QByteArray m_bytes;
};
