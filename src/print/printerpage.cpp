/*
 * Sets text blocks down a page until one does not fit, and reports where the next page has to
 * resume. fill() does this on a Cursor; fillWithItems() wraps it for lists of records. Every block
 * set leaves a slice view and a Placement, in the same order. Once the views are released,
 * restoreBlocks() rebuilds the slices from the placements and the same item list, but not the
 * header and footer: these have to be placed again, and variables substituted after that.
 */
#include "print/printerpage.h"

#include "print/printerdocument.h"
#include "print/printertextview.h"
#include "print/printmetrics.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

Q_LOGGING_CATEGORY(lcPrint, "kolvar.print")

namespace {

// Below this the rest of a page is no room for a slice of a tall block.
constexpr qreal kMinimumSlice = 1.0;

// Lays nothing out yet: that waits for usedHeight(), which needs the width and inset set here. The
// height of 200 has no effect, as fill() reads the width alone and every slice gets a frame of its
// own.
std::shared_ptr<const PrinterTextView> blockView(const PrinterItem &item, qreal pageWidth)
{
    const qreal width = pageWidth - (item.leftMargin() + item.rightMargin());
    auto view = std::make_shared<PrinterTextView>(QRectF(item.leftMargin(), 0, width, 200),
                                                  PrinterTextView::Recycled());
    view->setTextContainerInset(QSizeF(item.horizontalInset(), item.verticalInset()));
    view->setSharedLayout(item.writePrintedText(view->textStorage()));
    // Must follow writePrintedText(), which has mapped the fonts already: this notes the text's
    // current revision, so the layout does not map them again.
    view->setAttributesFixed();
    view->setBackgroundColor(item.backgroundColor());
    return view;
}

} // namespace

PrinterPage::PrinterPage(const QSizeF &pageSize)
    : m_view(std::make_unique<PrinterView>(QRectF(QPointF(0, 0), pageSize)))
{}

PrinterPage::~PrinterPage() = default;

PrinterItems PrinterPage::fillWithItems(const PrinterItems &items, const PrinterDocument &document)
{
    Cursor from;
    if (!items.isEmpty())
        from.offset = items.first()->splitOffset();
    const Cursor next =
        fill(items, std::move(from), document.headerView().get(), document.footerView().get());
    if (next.item >= items.size())
        return {};

    PrinterItems remaining = items.mid(next.item);
    if (next.offset > 0) {
        // A copy, because the caller still holds the original record and its margin and offset
        // must stay as they are.
        auto rest = std::make_shared<PrinterItem>(*remaining.first());
        rest->setTopMargin(0);
        rest->setSplitOffset(next.offset);
        remaining.first() = rest;
    }
    return remaining;
}

// With a page 842 high, margins of 40 and 50 and a block of height 2000 with top margin 10, the
// limit is 792 and the block starts at 50, leaving room for 742. If the last line boundary is at
// 735, the frame becomes 735 high and the cursor carries offset 735. The next page starts the rest
// at 40, 1265 high, and may cut it at 1487 at the latest.
PrinterPage::Cursor PrinterPage::fill(const PrinterItems &items, Cursor from,
                                      const PrinterView *header, const PrinterView *footer)
{
    placeHeaderAndFooter(header, footer);
    const qreal width = m_view->frame().width();
    const qreal limit = m_view->frame().height() - m_bottomMargin;
    qreal y = m_topMargin;
    bool placedAny = false;
    // The next block, laid out already to see whether it fits below a heading.
    std::shared_ptr<const PrinterTextView> laidOutNext;
    for (qsizetype i = from.item; i < items.size(); ++i) {
        PrinterItem &item = *items.at(i);
        const bool first = i == from.item;
        // The rest of a block begun on an earlier page: no space above it again.
        const qreal offset = first ? from.offset : item.splitOffset();
        if (item.pageBreakBefore()) {
            // Cleared before returning, or the next page would stop at the same block again and
            // the document would never end.
            item.setPageBreakBefore(false);
            return {i, offset, first ? from.view : nullptr};
        }

        const std::shared_ptr<const PrinterTextView> view =
            first && from.view ? from.view : laidOutNext ? laidOutNext : blockView(item, width);
        laidOutNext.reset();
        const qreal topMargin = offset > 0 ? 0 : item.topMargin();
        const qreal blockHeight =
            view->usedHeight() + item.bottomMargin() + 2 * item.verticalInset() - offset;
        QRectF frame(item.leftMargin(), y + topMargin, view->frame().width(), blockHeight);

        if (frame.bottom() > limit) {
            // A block that does not fit opens the next page, unless this page is empty: then
            // no page could take it whole.
            if (placedAny)
                return {i, offset, view};

            const qreal room = limit - frame.top();
            if (room < kMinimumSlice) {
                qCWarning(lcPrint) << "page margins leave no room; block placed clipped";
                place(i, *view, frame, offset);
                // Moves past the block although it is clipped; returning i would offer it to
                // equally narrow pages for ever.
                return {i + 1, 0, nullptr};
            }
            qreal cut = view->breakBefore(offset + room, offset);
            if (cut <= offset) {
                // A single line taller than the page: cut through it.
                cut = offset + room;
            }
            qCDebug(lcPrint) << "block taller than a page: rest from" << cut << "on the next page";
            frame.setHeight(cut - offset);
            place(i, *view, frame, offset);
            return {i, cut, view};
        }

        // A heading that opens the page stays, since moving it would gain no room. With limit 792
        // and top margin 40, a heading of 40 and a next block of 100 fit a page (140 of 752), so a
        // heading ending at 720 moves on: 820 is past the limit.
        if (item.keepWithNext() && placedAny && offset == 0 && i + 1 < items.size()) {
            const PrinterItem &next = *items.at(i + 1);
            laidOutNext = blockView(next, width);
            const qreal nextHeight = next.topMargin() + laidOutNext->usedHeight() +
                                     next.bottomMargin() + 2 * next.verticalInset();
            const bool fitsAnyPage = nextHeight + blockHeight + topMargin <= limit - m_topMargin;
            if (fitsAnyPage && frame.bottom() + nextHeight > limit)
                return {i, offset, view};
        }

        place(i, *view, frame, offset);
        y += topMargin + blockHeight;
        placedAny = true;
    }
    return {items.size(), 0, nullptr};
}

// The slice shares the laid-out text instead of copying it. View and placement are added together
// because releaseViewsKeepingDrawings() pairs them by position.
void PrinterPage::place(qsizetype item, const PrinterTextView &laidOut, const QRectF &frame,
                        qreal offset)
{
    m_view->addSubview(laidOut.slice(frame, offset));
    m_placements.push_back({item, frame, offset, nullptr});
}

// Inserting from index 0 keeps the blocks as the last subviews, even when they were restored
// first.
void PrinterPage::placeHeaderAndFooter(const PrinterView *header, const PrinterView *footer)
{
    size_t index = 0;
    if (header)
        m_view->insertSubview(index++, header->clone());
    if (footer) {
        auto copy = footer->clone();
        QRectF frame = copy->frame();
        frame.moveTop(m_view->frame().height() - frame.height());
        copy->setFrame(frame);
        m_view->insertSubview(index, std::move(copy));
    }
}

void PrinterPage::releaseViews()
{
    m_view = std::make_unique<PrinterView>(m_view->frame());
    m_released = true;
}

void PrinterPage::releaseViewsKeepingDrawings(SharedLayout::Drawings &drawings)
{
    // The blocks are the last subviews, one for each placement.
    const auto &views = m_view->subviews();
    // Guards the unsigned subtraction below. With a header, a footer and three blocks, the blocks
    // start at index 5 − 3 = 2.
    if (views.size() >= m_placements.size()) {
        const size_t first = views.size() - m_placements.size();
        for (size_t i = 0; i < m_placements.size(); ++i) {
            // Recording needs the views, so it comes before their release. A null result leaves
            // the block to be laid out again.
            if (const auto *text = dynamic_cast<const PrinterTextView *>(views[first + i].get()))
                m_placements[i].drawing = text->record(drawings);
        }
    }
    m_drawings = &drawings;
    releaseViews();
}

// The items must be the list the page was filled from, since placements hold indexes into it.
// Passing one cursor from page to page lets a block split over several pages be laid out once.
void PrinterPage::restoreBlocks(const PrinterItems &items, Cursor &laidOut)
{
    const qreal width = m_view->frame().width();
    for (Placement &placement : m_placements) {
        if (placement.drawing && m_drawings) {
            const PrinterItem &item = *items.at(placement.item);
            m_view->addSubview(PrinterTextView::drawn(
                placement.frame, item.backgroundColor(),
                QSizeF(item.horizontalInset(), item.verticalInset()), placement.offset,
                *m_drawings, placement.drawing));
            // Used once: a later restore lays the block out again and no longer needs the
            // drawings.
            placement.drawing = nullptr;
            continue;
        }
        if (!laidOut.view || laidOut.item != placement.item) {
            laidOut.item = placement.item;
            laidOut.view = blockView(*items.at(placement.item), width);
        }
        m_view->addSubview(laidOut.view->slice(placement.frame, placement.offset));
    }
    m_released = false;
}

// A text view copies a text it shares before replacing anything in it, so slices of the same block
// on other pages keep their placeholders.
void PrinterPage::substituteVariables(const QVariantMap &variables)
{
    for (const auto &subview : m_view->subviews())
        subview->substituteVariables(variables);
}

void PrinterPage::draw(QPainter *painter) const
{
    m_view->display(painter);
}

QByteArray PrinterPage::PDFPage() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter, then the writer, so the PDF is complete in the buffer
        // before the bytes are returned.
        QPdfWriter writer(&buffer);
        PrintMetrics::prepare(writer, m_view->frame().size());
        QPainter painter(&writer);
        draw(&painter);
    }
    return bytes;
}
