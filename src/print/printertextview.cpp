#include "print/printertextview.h"

#include "print/fontsubstitutes.h"
#include "print/printmetrics.h"
#include "print/sharedlayout.h"
#include "print/textpagebreaks.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

namespace {

// The text layer draws lines that merely touch the band, so the band is narrowed a little.
constexpr qreal kTouching = 0.01;

const QString kRecursionError = QStringLiteral("Error: Recursion");

// Lines closer than this count as touching.
constexpr qreal kTolerance = 0.01;

// The gaps between the lines of every paragraph of a laid-out text, by the top of the line
// below: where a paragraph may be ended so that a page starts with a line of its own.
class ParagraphGaps
{
public:
    explicit ParagraphGaps(const QTextDocument *document)
    {
        QAbstractTextDocumentLayout *layout = document->documentLayout();
        int paragraph = 0;
        for (QTextBlock block = document->begin(); block.isValid();
             block = block.next(), ++paragraph) {
            const QTextLayout *lines = block.layout();
            if (!lines || lines->lineCount() < 2)
                continue;
            const qreal top = layout->blockBoundingRect(block).top();
            for (int i = 1; i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                const QTextLine above = lines->lineAt(i - 1);
                const Gap gap{top + line.y(), top + above.y() + above.height(),
                              block.position() + line.textStart(), paragraph};
                m_widest = std::max(m_widest, gap.lineTop - gap.aboveBottom);
                m_gaps.append(gap);
            }
        }
        std::stable_sort(m_gaps.begin(), m_gaps.end(),
                         [](const Gap &a, const Gap &b) { return a.lineTop < b.lineTop; });
    }

    // Positions, in document order, where the paragraphs that straddle y would be ended: the
    // first line of each that starts at y or below, when the line above it ends at y.
    QList<int> at(qreal y) const
    {
        auto gap = std::lower_bound(
            m_gaps.cbegin(), m_gaps.cend(), y - kTolerance,
            [](const Gap &g, qreal value) { return g.lineTop < value; });
        QList<int> positions;
        QList<int> paragraphs;
        for (; gap != m_gaps.cend() && gap->lineTop <= y + kTolerance + m_widest; ++gap) {
            if (gap->aboveBottom <= y + kTolerance && !paragraphs.contains(gap->paragraph)) {
                paragraphs.append(gap->paragraph);
                positions.append(gap->position);
            }
        }
        std::sort(positions.begin(), positions.end());
        return positions;
    }

private:
    struct Gap
    {
        qreal lineTop;
        qreal aboveBottom;
        int position;
        int paragraph;
    };
    QList<Gap> m_gaps;
    qreal m_widest = 0;
};

} // namespace

// Spare documents kept: as many as a page has blocks, or the copies of a template on one page
// are not there for the blocks of the next (see Recycled).
constexpr size_t kSpareDocuments = 64;

// The text of a view, with what is read off its layout kept while the text and its width stay.
// Documents of texts gone, kept for new texts: making and freeing a document for every block of
// a long report took a good part of its time. Never freed: they may outlive the application.
std::vector<std::unique_ptr<QTextDocument>> &spareDocuments()
{
    thread_local auto *spares = new std::vector<std::unique_ptr<QTextDocument>>;
    return *spares;
}

struct PrinterTextView::Text
{
    // An empty text; or, recycled, one that may hold an earlier text still.
    explicit Text(bool recycled = false)
    {
        auto &spares = spareDocuments();
        if (spares.empty()) {
            document = std::make_unique<QTextDocument>();
        } else {
            document = std::move(spares.back());
            spares.pop_back();
            if (!recycled)
                document->clear();
        }
        prepare();
    }

    explicit Text(std::unique_ptr<QTextDocument> text)
        : document(std::move(text))
    {
        prepare();
    }

    ~Text()
    {
        auto &spares = spareDocuments();
        if (document && spares.size() < kSpareDocuments)
            spares.push_back(std::move(document));
    }

    Text(const Text &) = delete;
    Text &operator=(const Text &) = delete;

    std::shared_ptr<Text> copy() const
    {
        auto result = std::make_shared<Text>(std::unique_ptr<QTextDocument>(document->clone()));
        result->document->setDefaultFont(document->defaultFont());
        return result;
    }

    const TextPageBreaks &breaks()
    {
        refresh();
        if (!m_breaks)
            m_breaks.emplace(document.get());
        return *m_breaks;
    }

    const ParagraphGaps &gaps()
    {
        refresh();
        if (!m_gaps)
            m_gaps.emplace(document.get());
        return *m_gaps;
    }

    const QList<QPair<qreal, qreal>> &lineExtents()
    {
        refresh();
        if (!m_lineExtents)
            m_lineExtents = TextPageBreaks::lineExtents(document.get());
        return *m_lineExtents;
    }

    // A text to draw in place of this one from y down to bottom, and how far its lines lie
    // above those of this text.
    struct Split
    {
        std::unique_ptr<QTextDocument> document;
        qreal shift = 0;
    };
    Split splitAt(qreal y, qreal bottom);
    Split bandFrom(int split, qreal bottom);
    Split bandAcross(qreal y, qreal bottom);

    bool holdsAngleBracket()
    {
        if (m_angleRevision != document->revision()) {
            m_angle = !document->find(QStringLiteral("<")).isNull();
            m_angleRevision = document->revision();
        }
        return m_angle;
    }

    std::unique_ptr<QTextDocument> document;
    // Revision of the text when its fonts were last mapped; none yet.
    std::optional<int> fixedRevision;
    // The layout shared with the other copies of its markup, and the geometry it is laid out
    // in now (none: laid out by the document's layout, or not yet).
    std::shared_ptr<SharedLayout> shared;
    const SharedLayout::Geometry *sharedGeometry = nullptr;
    int sharedRevision = -1;
    qreal sharedWidth = -1;
    // Once the document's layout has run, it stays in charge.
    bool byQt = false;

private:
    void prepare()
    {
        PrintMetrics::prepare(document.get());
        document->setUndoRedoEnabled(false);
    }

    void refresh()
    {
        if (m_revision == document->revision() && m_width == document->textWidth())
            return;
        m_revision = document->revision();
        m_width = document->textWidth();
        m_breaks.reset();
        m_gaps.reset();
        m_lineExtents.reset();
    }

    int m_revision = -1;
    qreal m_width = -1;
    std::optional<TextPageBreaks> m_breaks;
    std::optional<ParagraphGaps> m_gaps;
    std::optional<QList<QPair<qreal, qreal>>> m_lineExtents;
    int m_angleRevision = -1;
    bool m_angle = false;
};

// Where a band starts inside a paragraph, Qt draws the paragraph's line just above the band as
// well (clipped away, but present in the PDF's text layer), so a text split over pages would
// repeat a line there. The text drawn instead ends every paragraph that straddles y at y, so the
// lines above it belong to paragraphs of their own that are skipped whole. Nothing when no
// paragraph straddles y, or when the split would move any line (then the caller draws the
// original).
PrinterTextView::Text::Split PrinterTextView::Text::splitAt(qreal y, qreal bottom)
{
    const QList<int> splits = gaps().at(y); // positions where a paragraph is ended
    if (splits.isEmpty())
        return {};
    if (splits.size() == 1 && document->rootFrame()->childFrames().isEmpty()) {
        if (Split band = bandFrom(splits.first(), bottom); band.document)
            return band;
    } else if (Split band = bandAcross(y, bottom); band.document) {
        return band;
    }

    std::unique_ptr<QTextDocument> copy(document->clone());
    PrintMetrics::prepare(copy.get());
    copy->setDefaultFont(document->defaultFont());
    QTextCursor cursor(copy.get());
    cursor.beginEditBlock();
    for (auto split = splits.crbegin(); split != splits.crend(); ++split) {
        cursor.setPosition(*split);
        const QTextBlock block = cursor.block();
        if (block.textList())
            return {};
        if (cursor.position() > block.position() &&
            copy->characterAt(cursor.position() - 1) == QChar::LineSeparator) {
            cursor.deletePreviousChar();
        }
        QTextBlockFormat first = block.blockFormat();
        QTextBlockFormat second = first;
        first.setBottomMargin(0);
        second.setTopMargin(0);
        second.setTextIndent(0);
        cursor.setBlockFormat(first);
        cursor.insertBlock(second, cursor.charFormat());
    }
    cursor.endEditBlock();
    PrintMetrics::layOut(copy.get(), document->textWidth());

    const auto &before = lineExtents();
    const auto after = TextPageBreaks::lineExtents(copy.get());
    if (before.size() != after.size())
        return {};
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (std::abs(before[i].first - after[i].first) > kTolerance ||
            std::abs(before[i].second - after[i].second) > kTolerance) {
            return {};
        }
    }
    return {std::move(copy), 0};
}

// The lines from the split position down to a little below bottom, as a text of their own:
// copying and laying out the whole text for every page a long paragraph runs over made its
// printing grow with the square of its length. Nothing when the text holds what a part cannot
// show as the whole does (lists number from their first item), or when a line would move.
PrinterTextView::Text::Split PrinterTextView::Text::bandFrom(int split, qreal bottom)
{
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const QTextBlock first = document->findBlock(split);
    if (!first.isValid() || first.textList())
        return {};

    // The end: two lines below the band, so that the last line, which ends its paragraph in the
    // part and so is aligned as a last line, is never drawn.
    QList<QPair<qreal, qreal>> before;
    int end = -1;
    int below = 0;
    for (QTextBlock block = first; block.isValid() && end < 0; block = block.next()) {
        if (block.textList())
            return {};
        const QTextLayout *lines = block.layout();
        if (!lines || !block.isVisible())
            return {};
        const qreal top = layout->blockBoundingRect(block).top();
        int i = 0;
        if (block == first) {
            const QTextLine start = lines->lineForTextPosition(split - block.position());
            if (!start.isValid() || block.position() + start.textStart() != split)
                return {};
            i = start.lineNumber();
        }
        for (; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal lineTop = top + line.y();
            if (lineTop > bottom + kTolerance && ++below == 2) {
                end = block.position() + line.textStart();
                if (line.textStart() == 0)
                    --end; // the end of the paragraph above
                break;
            }
            if (line.height() > 0)
                before.append({lineTop, lineTop + line.height()});
        }
    }
    if (end < 0)
        end = document->characterCount() - 1;
    if (end <= split || before.isEmpty())
        return {};

    QTextCursor range(document.get());
    range.setPosition(split);
    range.setPosition(end, QTextCursor::KeepAnchor);
    auto part = std::make_unique<QTextDocument>();
    PrintMetrics::prepare(part.get());
    part->setDefaultFont(document->defaultFont());
    part->setIndentWidth(document->indentWidth());
    part->setDefaultTextOption(document->defaultTextOption());
    part->rootFrame()->setFrameFormat(document->rootFrame()->frameFormat());
    part->setUndoRedoEnabled(false);
    QTextCursor cursor(part.get());
    cursor.insertFragment(range.selection());
    // The part of the paragraph below the split starts a paragraph of its own.
    QTextBlockFormat format = first.blockFormat();
    format.setTopMargin(0);
    format.setTextIndent(0);
    cursor.setPosition(0);
    cursor.setBlockFormat(format);
    PrintMetrics::layOut(part.get(), document->textWidth());

    const auto after = TextPageBreaks::lineExtents(part.get());
    if (after.size() != before.size())
        return {};
    const qreal shift = before.first().first - after.first().first;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (std::abs(before[i].first - after[i].first - shift) > kTolerance ||
            std::abs(before[i].second - after[i].second - shift) > kTolerance) {
            return {};
        }
    }
    return {std::move(part), shift};
}

// The lines from y down to a little below bottom of a text that holds tables, as a copy of it
// without the rows above and below the band and without the lines of each cell (or run of
// paragraphs between tables) outside it: laying out the whole text again for every page made a
// long word in a table cell print in time growing with the square of its length. Nothing when
// the text holds what such a copy cannot show as the whole does (lists, frames in cells,
// repeated header rows, cells over several rows), or when a line would move.
PrinterTextView::Text::Split PrinterTextView::Text::bandAcross(qreal y, qreal bottom)
{
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    QList<QTextTable *> tables;
    for (QTextFrame *frame : frames) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table || !table->childFrames().isEmpty() || table->format().headerRowCount() > 0)
            return {};
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                if (table->cellAt(row, column).rowSpan() > 1)
                    return {};
            }
        }
        tables.append(table);
    }

    // Of every paragraph, the lines from the first one reaching into the band to the first one
    // below it (so the last line drawn is never aligned as the last of a paragraph).
    struct Kept
    {
        int from = -1; // none kept
        int to = -1;
        bool cut = false; // from a line after the paragraph's first
    };
    QList<Kept> kept;
    QList<QPair<qreal, qreal>> before;
    QList<QPair<qreal, qreal>> beforeAcross; // the left end and width of each line kept
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        if (block.textList() || !lines || !block.isVisible())
            return {};
        const QRectF rect = layout->blockBoundingRect(block);
        const qreal top = rect.top();
        int first = -1;
        int last = -1;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal lineTop = top + line.y();
            if (lineTop + line.height() <= y + kTolerance)
                continue;
            if (lineTop > bottom + kTolerance && first < 0)
                break;
            if (first < 0)
                first = i;
            last = i;
            if (lineTop > bottom + kTolerance)
                break;
        }
        Kept own;
        if (first >= 0) {
            const QTextLine end = lines->lineAt(last);
            own.from = block.position() + lines->lineAt(first).textStart();
            own.to = block.position() + end.textStart() + end.textLength();
            if (own.to > own.from && document->characterAt(own.to - 1) == QChar::LineSeparator)
                --own.to;
            own.cut = first > 0;
            for (int i = first; i <= last && block.length() > 1; ++i) {
                const QTextLine line = lines->lineAt(i);
                if (line.height() > 0) {
                    before.append({top + line.y(), top + line.y() + line.height()});
                    beforeAcross.append({rect.left() + line.x(), line.width()});
                }
            }
        }
        kept.append(own);
    }
    if (before.isEmpty())
        return {};

    // The runs of paragraphs that are cut as one: each cell, and the paragraphs between tables.
    struct Run
    {
        int start = 0;
        int end = 0; // the position of the last paragraph's end
    };
    QList<Run> runs;
    std::optional<QTextTableCell> runCell; // none: between tables
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        std::optional<QTextTableCell> cell;
        if (auto *table = qobject_cast<QTextTable *>(QTextCursor(block).currentFrame()))
            cell = table->cellAt(block.position());
        const int end = block.position() + block.length() - 1;
        if (!runs.isEmpty() && block.position() == runs.last().end + 1 && cell == runCell)
            runs.last().end = end;
        else
            runs.append({block.position(), end});
        runCell = cell;
    }

    // What each run keeps, and the rows of each table that hold a kept line.
    struct Cut
    {
        Run run;
        int from = -1;
        int to = -1;
        QTextBlockFormat format;
    };
    QList<Cut> cuts;
    for (const Run &run : std::as_const(runs)) {
        Cut cut;
        cut.run = run;
        for (QTextBlock block = document->findBlock(run.start);
             block.isValid() && block.position() <= run.end; block = block.next()) {
            const Kept &own = kept.at(block.blockNumber());
            if (own.from < 0)
                continue;
            if (cut.from < 0) {
                cut.from = own.from;
                cut.format = block.blockFormat();
                if (own.cut) {
                    cut.format.setTopMargin(0);
                    cut.format.setTextIndent(0);
                }
            }
            cut.to = own.to;
        }
        if (cut.from < 0) {
            cut.from = cut.to = run.start;
            cut.format = document->findBlock(run.start).blockFormat();
            cut.format.setTopMargin(0);
            cut.format.setBottomMargin(0);
            cut.format.setTextIndent(0);
        }
        cuts.append(cut);
    }
    QList<QPair<int, int>> rows; // of each table, the first and last row kept
    for (QTextTable *table : std::as_const(tables)) {
        int first = -1;
        int last = -1;
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                const int block = cell.firstCursorPosition().block().blockNumber();
                const int end = cell.lastCursorPosition().block().blockNumber();
                for (int b = block; b <= end; ++b) {
                    if (kept.at(b).from >= 0) {
                        if (first < 0)
                            first = row;
                        last = row;
                    }
                }
            }
        }
        if (first < 0)
            first = last = 0; // one empty row stands for a table outside the band
        rows.append({first, last});
    }
    // Where the cells of the rows kept stand across the page: a column that changes width
    // (its widest text was in a row left out) moves borders and backgrounds.
    const auto cellsAcross = [](const QTextTable *table, int first, int last,
                                QAbstractTextDocumentLayout *in) {
        QList<QPair<qreal, qreal>> cells;
        for (int row = first; row <= last; ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QRectF rect =
                    in->blockBoundingRect(table->cellAt(row, column).firstCursorPosition().block());
                cells.append({rect.left(), rect.width()});
            }
        }
        return cells;
    };
    QList<QPair<qreal, qreal>> cellsBefore;
    for (qsizetype i = 0; i < tables.size(); ++i)
        cellsBefore += cellsAcross(tables.at(i), rows.at(i).first, rows.at(i).second, layout);

    std::unique_ptr<QTextDocument> copy(document->clone());
    PrintMetrics::prepare(copy.get());
    copy->setDefaultFont(document->defaultFont());
    QTextCursor cursor(copy.get());
    cursor.beginEditBlock();
    // From the end, so that the positions of what comes before stay as they were.
    for (auto cut = cuts.crbegin(); cut != cuts.crend(); ++cut) {
        if (cut->to < cut->run.end) {
            cursor.setPosition(cut->to);
            cursor.setPosition(cut->run.end, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        if (cut->from > cut->run.start) {
            cursor.setPosition(cut->run.start);
            cursor.setPosition(cut->from, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.setPosition(cut->run.start);
        cursor.setBlockFormat(cut->format);
    }
    const QList<QTextFrame *> copiedFrames = copy->rootFrame()->childFrames();
    if (copiedFrames.size() != tables.size())
        return {};
    for (qsizetype i = 0; i < copiedFrames.size(); ++i) {
        auto *table = qobject_cast<QTextTable *>(copiedFrames.at(i));
        if (!table)
            return {};
        const auto [first, last] = rows.at(i);
        if (last + 1 < table->rows())
            table->removeRows(last + 1, table->rows() - last - 1);
        if (first > 0)
            table->removeRows(0, first);
    }
    cursor.endEditBlock();
    PrintMetrics::layOut(copy.get(), document->textWidth());

    QList<QPair<qreal, qreal>> after;
    QList<QPair<qreal, qreal>> afterAcross;
    QAbstractTextDocumentLayout *copied = copy->documentLayout();
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        if (!lines || block.length() <= 1)
            continue;
        const QRectF rect = copied->blockBoundingRect(block);
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            if (line.height() > 0) {
                after.append({rect.top() + line.y(), rect.top() + line.y() + line.height()});
                afterAcross.append({rect.left() + line.x(), line.width()});
            }
        }
    }
    QList<QPair<qreal, qreal>> cellsAfter;
    for (qsizetype i = 0; i < copiedFrames.size(); ++i) {
        const auto *table = static_cast<const QTextTable *>(copiedFrames.at(i));
        cellsAfter += cellsAcross(table, 0, table->rows() - 1, copied);
    }
    if (after.size() != before.size() || cellsAfter.size() != cellsBefore.size())
        return {};
    const auto same = [](const QPair<qreal, qreal> &a, const QPair<qreal, qreal> &b, qreal by) {
        return std::abs(a.first - b.first - by) <= kTolerance &&
               std::abs(a.second - b.second - by) <= kTolerance;
    };
    const qreal shift = before.first().first - after.first().first;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!same(before[i], after[i], shift) || !same(beforeAcross[i], afterAcross[i], 0))
            return {};
    }
    for (qsizetype i = 0; i < cellsBefore.size(); ++i) {
        if (!same(cellsBefore[i], cellsAfter[i], 0))
            return {};
    }
    return {std::move(copy), shift};
}

PrinterTextView::PrinterTextView(const QRectF &frame)
    : PrinterView(frame)
    , m_text(std::make_shared<Text>())
{}

PrinterTextView::PrinterTextView(const QRectF &frame, Recycled)
    : PrinterView(frame)
    , m_text(std::make_shared<Text>(true))
{}

PrinterTextView::PrinterTextView(const QRectF &frame, std::shared_ptr<Text> text)
    : PrinterView(frame)
    , m_text(std::move(text))
{}

PrinterTextView::~PrinterTextView() = default;

QTextDocument *PrinterTextView::textStorage() const
{
    return ownText();
}

QTextDocument *PrinterTextView::ownText() const
{
    if (m_text.use_count() > 1)
        m_text = m_text->copy();
    return m_text->document.get();
}

void PrinterTextView::setAttributedString(const QTextDocumentFragment &text)
{
    QTextCursor(freshTextStorage()).insertFragment(text);
}

QTextDocument *PrinterTextView::freshTextStorage()
{
    // A fresh text, so the layout waits until the fonts are mapped and the width is known; a new
    // view's own empty text is fresh.
    if (m_text.use_count() > 1 || !m_text->document->isEmpty() ||
        !m_text->document->pageSize().isNull()) {
        m_text = std::make_shared<Text>();
    }
    return m_text->document.get();
}

QTextDocumentFragment PrinterTextView::attributedString() const
{
    return QTextDocumentFragment(m_text->document.get());
}

QString PrinterTextView::string() const
{
    return m_text->document->toPlainText();
}

void PrinterTextView::fixAttributes() const
{
    QTextDocument *document = m_text->document.get();
    if (document->revision() == m_text->fixedRevision)
        return;
    FontSubstitutes::apply(document);
    m_text->fixedRevision = document->revision();
}

void PrinterTextView::setAttributesFixed() const
{
    m_text->fixedRevision = m_text->document->revision();
}

void PrinterTextView::setSharedLayout(std::shared_ptr<SharedLayout> layout)
{
    m_text->shared = std::move(layout);
}

void PrinterTextView::layoutText() const
{
    fixAttributes();
    Text &text = *m_text;
    QTextDocument *document = text.document.get();
    const qreal width = qMax<qreal>(0, frame().width() - 2 * m_inset.width());
    if (text.shared && !text.byQt) {
        if (text.sharedGeometry && text.sharedRevision == document->revision() &&
            text.sharedWidth == width) {
            return;
        }
        text.sharedGeometry = text.shared->layOut(document, width);
        if (text.sharedGeometry) {
            text.sharedRevision = document->revision();
            text.sharedWidth = width;
            return;
        }
    }
    text.sharedGeometry = nullptr;
    text.byQt = true;
    PrintMetrics::layOut(document, width);
    if (text.shared)
        text.shared->learn(document, width);
}

void PrinterTextView::layoutTextByQt() const
{
    m_text->byQt = true;
    layoutText();
}

qreal PrinterTextView::usedHeight() const
{
    layoutText();
    if (m_text->sharedGeometry)
        return SharedLayout::height(*m_text->sharedGeometry);
    return m_text->document->documentLayout()->documentSize().height();
}

std::unique_ptr<PrinterTextView> PrinterTextView::slice(const QRectF &frame,
                                                        qreal contentOffset) const
{
    auto part = std::unique_ptr<PrinterTextView>(new PrinterTextView(frame, m_text));
    part->m_inset = m_inset;
    part->m_backgroundColor = m_backgroundColor;
    part->m_contentOffset = contentOffset;
    return part;
}

qreal PrinterTextView::breakBefore(qreal limit, qreal after) const
{
    const qreal used = usedHeight();
    const qreal y = limit - m_inset.height();
    if (y <= 0 || y >= used)
        return limit;
    layoutTextByQt();
    return m_inset.height() + m_text->breaks().breakBefore(y, after - m_inset.height());
}

std::optional<qreal> PrinterTextView::firstTableRowTop() const
{
    layoutTextByQt();
    const std::optional<qreal> top = m_text->breaks().firstRowTop();
    if (!top)
        return std::nullopt;
    return m_inset.height() + *top;
}

void PrinterTextView::drawRect(QPainter *painter) const
{
    if (m_backgroundColor.isValid())
        painter->fillRect(bounds(), m_backgroundColor);
    drawText(painter, m_contentOffset, frame().height());
}

void PrinterTextView::drawText(QPainter *painter, qreal offset, qreal height) const
{
    constexpr qreal touching = kTouching;
    if (height <= 2 * touching)
        return;
    const qreal top = offset - m_inset.height();
    // The rest of a text begun on an earlier page is cut by the document's layout.
    if (top > 0)
        layoutTextByQt();
    else
        layoutText();
    painter->save();
    painter->translate(m_inset.width(), -top);
    // Only the lines in the band are drawn, so a text split over pages is not repeated in the
    // PDF's text layer. The band replaces the clip of the view, as QTextDocument::drawContents()
    // would do; one saved state less per block is a good part of a page's graphics states.
    const Text::Split split = top > 0 ? m_text->splitAt(top, top + height) : Text::Split{};
    QTextDocument *text = split.document ? split.document.get() : m_text->document.get();
    painter->translate(0, split.shift);
    const QRectF band(-m_inset.width(), top + touching - split.shift, frame().width(),
                      height - 2 * touching);
    QAbstractTextDocumentLayout::PaintContext context;
    if (band.isValid()) {
        painter->setClipRect(band);
        context.clip = band;
    }
    if (m_text->sharedGeometry)
        SharedLayout::draw(*m_text->sharedGeometry, text, painter, context);
    else
        text->documentLayout()->draw(painter, context);
    painter->restore();
}

namespace {

// A text view drawn from its glyph runs (see PrinterTextView::drawn()): the same background,
// band, clip and pens as the view it was recorded from.
class DrawnTextView final : public PrinterView
{
public:
    DrawnTextView(const QRectF &frame, const QColor &background, const QSizeF &inset, qreal top,
                  const SharedLayout::Drawings &drawings, const SharedLayout::Drawing *drawing)
        : PrinterView(frame)
        , m_background(background)
        , m_inset(inset)
        , m_top(top)
        , m_drawings(drawings)
        , m_drawing(drawing)
    {}

    std::unique_ptr<PrinterView> clone() const override
    {
        return std::make_unique<DrawnTextView>(frame(), m_background, m_inset, m_top,
                                               m_drawings, m_drawing);
    }

protected:
    // As PrinterTextView::drawRect() draws a text from its first line on.
    void drawRect(QPainter *painter) const override
    {
        if (m_background.isValid())
            painter->fillRect(bounds(), m_background);
        const qreal height = frame().height();
        if (height <= 2 * kTouching)
            return;
        painter->save();
        painter->translate(m_inset.width(), -m_top);
        const QRectF band(-m_inset.width(), m_top + kTouching, frame().width(),
                          height - 2 * kTouching);
        QAbstractTextDocumentLayout::PaintContext context;
        if (band.isValid()) {
            painter->setClipRect(band);
            context.clip = band;
        }
        SharedLayout::draw(m_drawings, m_drawing, painter, context);
        painter->restore();
    }

private:
    QColor m_background;
    QSizeF m_inset;
    qreal m_top;
    const SharedLayout::Drawings &m_drawings;
    const SharedLayout::Drawing *m_drawing;
};

} // namespace

const SharedLayout::Drawing *PrinterTextView::record(SharedLayout::Drawings &drawings) const
{
    const qreal height = frame().height();
    const qreal top = m_contentOffset - m_inset.height();
    if (top > 0 || height <= 2 * kTouching || !subviews().empty() || mayHoldPlaceholders())
        return nullptr;
    layoutText();
    if (!m_text->sharedGeometry)
        return nullptr;
    const QRectF band(-m_inset.width(), top + kTouching, frame().width(), height - 2 * kTouching);
    QAbstractTextDocumentLayout::PaintContext context;
    if (band.isValid())
        context.clip = band;
    return SharedLayout::record(*m_text->sharedGeometry, m_text->document.get(), context,
                                drawings);
}

std::unique_ptr<PrinterView> PrinterTextView::drawn(const QRectF &frame, const QColor &background,
                                                    const QSizeF &inset, qreal contentOffset,
                                                    const SharedLayout::Drawings &drawings,
                                                    const SharedLayout::Drawing *drawing)
{
    return std::make_unique<DrawnTextView>(frame, background, inset,
                                           contentOffset - inset.height(), drawings, drawing);
}

std::unique_ptr<PrinterView> PrinterTextView::clone() const
{
    auto copy = std::unique_ptr<PrinterTextView>(new PrinterTextView(frame(), m_text->copy()));
    copy->m_inset = m_inset;
    copy->m_backgroundColor = m_backgroundColor;
    copy->m_contentOffset = m_contentOffset;
    cloneSubviewsInto(*copy);
    return copy;
}

void PrinterTextView::substituteVariables(const QVariantMap &variables)
{
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        if (!mayHoldPlaceholders())
            return;
        const QString placeholder = QStringLiteral("<%1/>").arg(it.key());
        const QVariant &value = it.value();
        if (value.metaType() == QMetaType::fromType<QString>())
            replaceText(placeholder, value.toString());
        else if (value.metaType() == QMetaType::fromType<QTextDocumentFragment>())
            replaceText(placeholder, value.value<QTextDocumentFragment>());
    }
}

bool PrinterTextView::namesVariable(const QString &name) const
{
    if (mayHoldPlaceholders() &&
        !m_text->document->find(QStringLiteral("<%1/>").arg(name)).isNull()) {
        return true;
    }
    return PrinterView::namesVariable(name);
}

bool PrinterTextView::mayHoldPlaceholders() const
{
    return m_text->holdsAngleBracket();
}

QTextCharFormat PrinterTextView::formatAt(int position) const
{
    // A cursor's format is that of the character before it.
    QTextCursor cursor(m_text->document.get());
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

void PrinterTextView::replaceText(const QString &placeholder, const QString &value)
{
    if (placeholder.isEmpty() || m_text->document->find(placeholder).isNull())
        return;
    QTextDocument *text = ownText();
    const bool recursive = value.contains(placeholder, Qt::CaseInsensitive);
    for (;;) {
        QTextCursor occurrence = text->find(placeholder);
        if (occurrence.isNull())
            break;
        const QTextCharFormat format = formatAt(occurrence.selectionStart());
        occurrence.insertText(recursive ? kRecursionError : value, format);
        if (recursive)
            break;
    }
}

void PrinterTextView::replaceText(const QString &placeholder, const QTextDocumentFragment &value)
{
    if (placeholder.isEmpty() || m_text->document->find(placeholder).isNull())
        return;
    QTextDocument *text = ownText();
    const bool recursive = value.toPlainText().contains(placeholder, Qt::CaseInsensitive);
    for (;;) {
        QTextCursor occurrence = text->find(placeholder);
        if (occurrence.isNull())
            break;
        const QTextCharFormat format = formatAt(occurrence.selectionStart());
        if (recursive) {
            occurrence.insertText(kRecursionError, format);
            break;
        }

        if (value.isEmpty()) {
            occurrence.insertText(QString(), format);
            continue;
        }

        // Restyle a copy of the value: the placeholder's font with the run's bold and italic
        // added, and the placeholder's colour where it has one.
        QTextDocument styled;
        QTextCursor(&styled).insertFragment(value);
        struct Run
        {
            int start;
            int end;
            QTextCharFormat format;
        };
        QList<Run> runs;
        const QFont placeholderFont = format.font();
        for (QTextBlock block = styled.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                QTextCharFormat runFormat = fragment.charFormat();
                const QFont runFont = runFormat.font();
                QFont font = placeholderFont;
                if (runFont.weight() > font.weight())
                    font.setWeight(runFont.weight());
                if (runFont.italic())
                    font.setItalic(true);
                runFormat.setFont(font);
                if (format.hasProperty(QTextFormat::ForegroundBrush))
                    runFormat.setForeground(format.foreground());
                runs.append(
                    {fragment.position(), fragment.position() + fragment.length(), runFormat});
            }
        }
        QTextCursor run(&styled);
        for (const Run &r : runs) {
            run.setPosition(r.start);
            run.setPosition(r.end, QTextCursor::KeepAnchor);
            run.setCharFormat(r.format);
        }
        occurrence.insertFragment(QTextDocumentFragment(&styled));
    }
}
