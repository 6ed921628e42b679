#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPdfDocument>
#include <QPointer>
#include <QSet>
#include <QSizeF>

class QPdfPageRenderer;

// A PDF document with the size of every page read once. Reading them is what takes the time
// when thousands of pages are laid out; a long job reads them on its own thread.
class MeasuredPdfDocument : public QPdfDocument
{
public:
    using QPdfDocument::QPdfDocument;

    // Reads the size of every page, in points.
    void measure();
    const QList<QSizeF> &pageSizes() const { return m_pageSizes; }

    // Deletes a document that no view shows any more, with its children, on the print thread
    // after the work waiting there: pdfium takes most of a second to close a document of
    // thousands of pages, which the window's thread would spend frozen. Called on the
    // document's own thread.
    static void deleteElsewhere(QPdfDocument *document);

private:
    QList<QSizeF> m_pageSizes;
};

// The pages of a PDF document one under the other, each fitted to the width, with a grey
// margin around them. Laying out thousands of pages costs one addition per page, and a page is
// rendered on a thread of its own once it scrolls into view; until then it shows white.
class PdfPagesView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit PdfPagesView(QWidget *parent = nullptr);

    // Shows the document's pages; a MeasuredPdfDocument brings their sizes, others are read
    // here. The view follows the document as it is closed or loaded again. Pages are rendered
    // on another thread: set another document (or none) before deleting this one.
    void setDocument(QPdfDocument *document);
    QPdfDocument *document() const { return m_document; }

    // Scrolls the page's top edge to the top of the view.
    void showPage(int page);
    // The page at the top of the view; -1 without pages.
    int currentPage() const;
    // The page's place in the view's content, in pixels; empty for no such page.
    QRect pageRect(int page) const;
    // Whether the page's picture at the current width has been drawn.
    bool pageRendered(int page) const;

Q_SIGNALS:
    // A page's picture arrived and was drawn.
    void pageShown(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void readSizes();
    // Lets the renderer go once the page it renders, if any, is done.
    void dropRenderer();
    void layoutPages();
    // The first page whose bottom edge is below the content position y.
    int pageAt(int y) const;
    void accept(int page, QSize size, const QImage &image);

    QPointer<QPdfDocument> m_document;
    QPointer<QPdfPageRenderer> m_renderer;
    QList<QSizeF> m_sizes;
    // The content position of each page's top edge, and the content's height after the last.
    QList<int> m_tops;
    int m_pageWidth = 0;
    // Pictures of the pages near the view, at the width they were rendered at.
    QHash<int, QImage> m_images;
    // Pages asked for at the current width.
    QSet<int> m_requested;
};
