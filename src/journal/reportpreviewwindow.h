#pragma once

#include <QWidget>

class QListWidget;
class QPdfDocument;
class QPdfView;

// The preview of a year report: the pages fitted to the window's width, and a strip of page
// pictures beside them that leads to a page.
class ReportPreviewWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ReportPreviewWindow(QWidget *parent = nullptr);

    QPdfView *pdfView() const { return m_view; }
    QListWidget *thumbnails() const { return m_thumbnails; }
    QPdfDocument *document() const { return m_document; }

    // Shows the PDF file; an unreadable file shows nothing.
    void showFile(const QString &path);
    void clear();

    // Fills `strip` with a picture `width` wide per page of `document`, each rendered only once
    // it scrolls into view.
    static void showThumbnails(QListWidget *strip, QPdfDocument *document, int width);

private:
    void renderThumbnails();

    QPdfDocument *m_document;
    QPdfView *m_view;
    QListWidget *m_thumbnails;
};
