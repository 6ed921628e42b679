#pragma once

#include <QWidget>

class QListWidget;
class QPdfDocument;
class QPdfView;
class QPrinter;
class Settings;

// The manual as a PDF: the pages beside a list of thumbnails, and printing.
class IBookController : public QWidget
{
    Q_OBJECT

public:
    explicit IBookController(QWidget *parent = nullptr);

    // False when the file cannot be read; the window then shows nothing.
    bool load(const QString &pdfPath);
    QPdfDocument *document() const { return m_document; }
    QListWidget *thumbnails() const { return m_thumbnails; }
    void printPDF();
    // Prints every page scaled down to fit the paper, never up.
    void printTo(QPrinter &printer);

    // Pages larger than the paper shrink to it; smaller ones keep their size.
    static double printScale(const QSizeF &page, const QSizeF &paper);

private:
    // The zoom factor at which the current page fills the view's width.
    double fitWidthFactor() const;

    QPdfDocument *m_document;
    QPdfView *m_view;
    QListWidget *m_thumbnails;
};

// The manual, from every place that offers it: the hint once, then the manual's window; a
// manual that is missing or unreadable falls back to the manual web page.
namespace ManualWindow {
// Returns the window when the manual opened, else null.
IBookController *showIBookWindow(Settings &settings, const QString &pdfPath, QWidget *parent);
} // namespace ManualWindow
