#pragma once

#include "print/printeritem.h"
#include "print/printerpage.h"
#include "print/printerview.h"
#include "print/sharedlayout.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QVariantMap>

class PageSink;
class QPagedPaintDevice;

#include <memory>
#include <vector>

// Cuts a list of text blocks into A4 pages with the given page margins, copies the header and
// footer onto every page, fills in the page variables and renders the pages as PDF. Set the
// margins and the footer before the first layout; later changes do not touch pages already
// built. The engine writes no file and shows nothing.
//
// PDFDocument() on a document not laid out yet streams it: each page is laid out, drawn and
// released before the next, so memory does not grow with the page count. The views that name
// the page count (the footer, as a rule) are drawn once it is known, into a second PDF laid
// under the first. Only where each block stood is kept, to draw the pages again on a later
// call. pages() stays empty then; call layout() first for the page views. Streamed pages are
// laid out and drawn on the print thread (see PrintThread) while the caller waits.
class PrinterDocument
{
public:
    // Names of the variables every page receives: "<pageNumber/>" and "<pageCount/>".
    static constexpr char pageNumberVariable[] = "pageNumber";
    static constexpr char pageCountVariable[] = "pageCount";

    explicit PrinterDocument(const PrinterItems &printerItems);
    ~PrinterDocument();

    PrinterDocument(const PrinterDocument &) = delete;
    PrinterDocument &operator=(const PrinterDocument &) = delete;

    QList<std::shared_ptr<PrinterPage>> pages() const { return m_pages; }
    void setPages(const QList<std::shared_ptr<PrinterPage>> &pages) { m_pages = pages; }

    PrinterItems printerItems() const { return m_printerItems; }
    void setPrinterItems(const PrinterItems &items) { m_printerItems = items; }

    // The running position of a page starts this far below its top edge.
    double topMargin() const { return m_topMargin; }
    void setTopMargin(double points) { m_topMargin = points; }
    // No block may end below page height − this value.
    double bottomMargin() const { return m_bottomMargin; }
    void setBottomMargin(double points) { m_bottomMargin = points; }

    bool layouted() const { return m_layouted; }
    void setLayouted(bool layouted) { m_layouted = layouted; }

    // 595 × 842 points (A4 portrait).
    QSizeF pageSize() const { return m_pageSize; }
    void setPageSize(const QSizeF &size) { m_pageSize = size; }

    // Copied onto every page at its own frame.
    std::shared_ptr<PrinterView> headerView() const { return m_headerView; }
    void setHeaderView(std::shared_ptr<PrinterView> view) { m_headerView = std::move(view); }
    // Copied onto the bottom edge of every page; usually a PrinterTextView with page variables.
    std::shared_ptr<PrinterView> footerView() const { return m_footerView; }
    void setFooterView(std::shared_ptr<PrinterView> view) { m_footerView = std::move(view); }

    // Builds and paginates once; later calls do nothing.
    void layout();
    // Cuts the items into pages.
    void build();
    // Gives every page its number and the page count.
    void paginate();
    // Lays out, then hands further variables to every page.
    void substituteVariables(const QVariantMap &variables);

    // Lays out and renders all pages as one PDF; no pages give no bytes at all (a PDF needs a
    // page).
    QByteArray PDFDocument();
    // Lays out and draws all pages onto a printer (any paged device) as vectors, each page
    // centred on the sheet, on the print thread while the caller waits. False when the device
    // cannot be painted on or the work was stopped (see PrintThread::progress).
    bool print(QPagedPaintDevice &device);

private:
    // Lays the pages out one by one and, when drawing, draws them into a PDF as they come.
    QByteArray stream(bool drawing);
    QByteArray draw(const QList<std::shared_ptr<PrinterPage>> &pages);
    // Draws the pages of a streamed document again, the page count known.
    QByteArray drawStreamed();
    // The same onto any pages; false when stopped or the device fails.
    bool drawStreamed(PageSink &sink);

    // A streamed document: what it was laid out from, and its pages without their views.
    PrinterItems m_streamedItems;
    std::unique_ptr<PrinterView> m_streamedHeader;
    std::unique_ptr<PrinterView> m_streamedFooter;
    std::vector<std::unique_ptr<PrinterPage>> m_streamedPages;
    // Blocks of pages laid out but not drawn yet, as glyph runs (the printer path).
    std::unique_ptr<SharedLayout::Drawings> m_drawings;
    // Variables handed in after streaming, filled in whenever the pages are drawn again.
    QList<QVariantMap> m_laterVariables;

    QList<std::shared_ptr<PrinterPage>> m_pages;
    PrinterItems m_printerItems;
    double m_topMargin = 0;
    double m_bottomMargin = 0;
    bool m_layouted = false;
    QSizeF m_pageSize;
    std::shared_ptr<PrinterView> m_headerView;
    std::shared_ptr<PrinterView> m_footerView;
};
