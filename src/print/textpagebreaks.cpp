#include "print/textpagebreaks.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using Bands = QList<QPair<qreal, qreal>>;

void appendLines(const QTextBlock &block, QAbstractTextDocumentLayout *layout, Bands &lines)
{
    const QTextLayout *textLayout = block.layout();
    if (!textLayout || !block.isVisible())
        return;
    const qreal top = layout->blockBoundingRect(block).top();
    for (int i = 0; i < textLayout->lineCount(); ++i) {
        const QTextLine line = textLayout->lineAt(i);
        const qreal y = top + line.y();
        if (line.height() > 0)
            lines.append({y, y + line.height()});
    }
}

// One band per table row, from the top of its first line to the bottom of its last, from the
// lines of every block (by block number). A table's first row is its heading: it shares a band
// with the second, so it never ends a page without figures under it, and a table of two rows
// (a heading and its figures) is never cut.
void appendRows(const QTextFrame *frame, const std::vector<Bands> &linesOfBlock, Bands &rows)
{
    const auto children = frame->childFrames();
    for (const QTextFrame *child : children) {
        if (auto *table = qobject_cast<const QTextTable *>(child)) {
            const qsizetype first = rows.size();
            for (int row = 0; row < table->rows(); ++row) {
                std::optional<QPair<qreal, qreal>> band;
                for (int column = 0; column < table->columns(); ++column) {
                    const QTextTableCell cell = table->cellAt(row, column);
                    const int last = cell.lastCursorPosition().block().blockNumber();
                    for (int block = cell.firstCursorPosition().block().blockNumber();
                         block >= 0 && block <= last && size_t(block) < linesOfBlock.size();
                         ++block) {
                        for (const auto &line : linesOfBlock[size_t(block)]) {
                            if (!band)
                                band = line;
                            band->first = std::min(band->first, line.first);
                            band->second = std::max(band->second, line.second);
                        }
                    }
                }
                if (band)
                    rows.append(*band);
            }
            if (rows.size() - first >= 2) {
                rows[first].first = std::min(rows[first].first, rows[first + 1].first);
                rows[first].second = std::max(rows[first].second, rows[first + 1].second);
                rows.remove(first + 1);
            }
        }
        appendRows(child, linesOfBlock, rows);
    }
}

} // namespace

TextPageBreaks::TextPageBreaks(const QTextDocument *document)
{
    // Each block's lines are read once: where a block stands is dear to read in a large table.
    std::vector<Bands> linesOfBlock(size_t(document->blockCount()));
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    Bands lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        Bands &own = linesOfBlock[size_t(block.blockNumber())];
        appendLines(block, layout, own);
        lines += own;
    }
    Bands rows = lines;
    const qsizetype lineCount = rows.size();
    appendRows(document->rootFrame(), linesOfBlock, rows);
    if (rows.size() > lineCount)
        m_firstRowTop = rows.at(lineCount).first;
    m_lines = merged(lines);
    m_rows = merged(rows);
}

QList<QPair<qreal, qreal>> TextPageBreaks::lineExtents(const QTextDocument *document)
{
    Bands lines;
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        appendLines(block, layout, lines);
    std::sort(lines.begin(), lines.end());
    return lines;
}

TextPageBreaks::Bands TextPageBreaks::merged(Bands extents)
{
    std::sort(extents.begin(), extents.end());
    Bands bands;
    for (const auto &extent : std::as_const(extents)) {
        if (!bands.isEmpty() && extent.first < bands.last().second)
            bands.last().second = std::max(bands.last().second, extent.second);
        else
            bands.append(extent);
    }
    return bands;
}

qreal TextPageBreaks::breakBefore(const Bands &bands, qreal limit)
{
    // The first band ending after the limit is the only one the limit can cut.
    auto band =
        std::upper_bound(bands.cbegin(), bands.cend(), limit,
                         [](qreal y, const QPair<qreal, qreal> &b) { return y < b.second; });
    if (band != bands.cend() && band->first < limit)
        return band->first;
    return limit;
}

qreal TextPageBreaks::breakBefore(qreal limit, qreal after) const
{
    const qreal betweenRows = breakBefore(m_rows, limit);
    if (betweenRows > after)
        return betweenRows;
    return breakBefore(m_lines, limit);
}
