#pragma once

#include "print/printeritem.h"
#include "print/printerview.h"
#include "print/sharedlayout.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QSizeF>

#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcPrint)

class PrinterDocument;
class PrinterTextView;
class QPainter;

// One page of a PrinterDocument: a page-sized surface holding copies of the document's header
// and footer and one text view per block that fits, top to bottom. The pagination rule lives
// in fill().
class PrinterPage
{
public:
    // Where a page starts in a list of items: the first item it takes, how much of that item
    // earlier pages show already, and the item's view when it is laid out already, so that a
    // block is laid out once however many pages it takes.
    struct Cursor
    {
        qsizetype item = 0;
        qreal offset = 0;
        std::shared_ptr<const PrinterTextView> view;
    };

    explicit PrinterPage(const QSizeF &pageSize);
    ~PrinterPage();

    PrinterView *view() const { return m_view.get(); }
    void setView(std::unique_ptr<PrinterView> view) { m_view = std::move(view); }

    // Where the first block may start.
    double topMargin() const { return m_topMargin; }
    void setTopMargin(double points) { m_topMargin = points; }
    // No block may end below page height − this value.
    double bottomMargin() const { return m_bottomMargin; }
    void setBottomMargin(double points) { m_bottomMargin = points; }

    // Places the header and footer copies and as many items as fit; returns the items left for
    // the next page, starting with the one that stopped this page (empty when all were placed).
    // A block taller than a whole page is split at a line boundary and its rest handed on as a
    // new record, so no item can hold the document up.
    PrinterItems fillWithItems(const PrinterItems &items, const PrinterDocument &document);

    // The same from the cursor on, with the header and footer copies when given; returns where
    // the next page starts (at items.size() when every item is placed). The rest of a split
    // block goes on as the cursor's offset instead of a new record.
    Cursor fill(const PrinterItems &items, Cursor from, const PrinterView *header,
                const PrinterView *footer);

    // Copies of the header at its own frame and of the footer on the bottom edge, in front of
    // the views already on the page.
    void placeHeaderAndFooter(const PrinterView *header, const PrinterView *footer);

    // Drops every view of the page but remembers where the blocks stand, so a page drawn already
    // takes little memory; restoreBlocks() lays them out again from the same items.
    void releaseViews();
    // The same, but the blocks that can be drawn from glyph runs keep those in the drawings
    // (see PrinterTextView::record()), so that restoreBlocks() lays out only the others again;
    // for pages laid out before they are drawn. The drawings must outlive the page's use of
    // them, which ends with the next restoreBlocks().
    void releaseViewsKeepingDrawings(SharedLayout::Drawings &drawings);
    bool hasReleasedBlocks() const { return m_released; }
    // The cursor keeps the last block laid out, for the next part of it on a following page.
    void restoreBlocks(const PrinterItems &items, Cursor &laidOut);

    void substituteVariables(const QVariantMap &variables);

    // The page drawn with the painter's origin at its top left corner.
    void draw(QPainter *painter) const;
    // The page as a one-page PDF.
    QByteArray PDFPage() const;

private:
    // A block on the page: which item, where, and from which y of its text on.
    struct Placement
    {
        qsizetype item;
        QRectF frame;
        qreal offset;
        // The block as glyph runs, until its page is drawn.
        const SharedLayout::Drawing *drawing;
    };
    void place(qsizetype item, const PrinterTextView &laidOut, const QRectF &frame,
               qreal offset);

    std::unique_ptr<PrinterView> m_view;
    double m_topMargin = 0;
    double m_bottomMargin = 0;
    std::vector<Placement> m_placements;
    bool m_released = false;
    const SharedLayout::Drawings *m_drawings = nullptr;
};
