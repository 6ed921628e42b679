#pragma once

#include <QWidget>

#include <memory>

class QListWidget;
class QPdfDocument;
class PdfPagesView;

// The preview of a year report: the pages fitted to the window's width, and a strip of page
// pictures beside them that leads to a page.
class ReportPreviewWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ReportPreviewWindow(QWidget *parent = nullptr);
    ~ReportPreviewWindow() override;

    PdfPagesView *pdfView() const { return m_view; }
    QListWidget *thumbnails() const { return m_thumbnails; }
    QPdfDocument *document() const { return m_document; }

    // Shows the PDF file; an unreadable file shows nothing.
    void showFile(const QString &path);

    // A PDF file opened for showing, made on any thread and handed to the main thread; released
    // by deleteLater, so whichever thread drops it.
    struct DocumentRelease
    {
        void operator()(QPdfDocument *document) const;
    };
    using OpenedDocument = std::unique_ptr<QPdfDocument, DocumentRelease>;
    // Opens the file with every page's size read, the part that for thousands of pages takes
    // most of a second; null for an unreadable file. Meant for a long job's own thread.
    static OpenedDocument openFile(const QString &path);
    // The same for a PDF held in memory.
    static OpenedDocument openData(const QByteArray &pdf);
    // Shows a document openFile made; null shows nothing.
    void showDocument(OpenedDocument document);
    void clear();

    // Fills `strip` with a picture `width` wide per page of `document`, each rendered only once
    // it scrolls into view.
    static void showThumbnails(QListWidget *strip, QPdfDocument *document, int width);

private:
    void renderThumbnails();

    QPdfDocument *m_document;
    PdfPagesView *m_view;
    QListWidget *m_thumbnails;
};
