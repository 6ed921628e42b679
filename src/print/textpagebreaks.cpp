#include "print/textpagebreaks.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

TextPageBreaks::TextPageBreaks(const QTextDocument *document)
{
    for (const auto &line : lineExtents(document)) {
        if (!m_bands.isEmpty() && line.first < m_bands.last().second)
            m_bands.last().second = std::max(m_bands.last().second, line.second);
        else
            m_bands.append(line);
    }
}

QList<QPair<qreal, qreal>> TextPageBreaks::lineExtents(const QTextDocument *document)
{
    QList<QPair<qreal, qreal>> lines;
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *textLayout = block.layout();
        if (!textLayout || !block.isVisible())
            continue;
        const qreal top = layout->blockBoundingRect(block).top();
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine line = textLayout->lineAt(i);
            const qreal y = top + line.y();
            if (line.height() > 0)
                lines.append({y, y + line.height()});
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

qreal TextPageBreaks::breakBefore(qreal limit) const
{
    // The first band ending after the limit is the only one that can be cut by it.
    auto band =
        std::upper_bound(m_bands.cbegin(), m_bands.cend(), limit,
                         [](qreal y, const QPair<qreal, qreal> &b) { return y < b.second; });
    if (band != m_bands.cend() && band->first < limit)
        return band->first;
    return limit;
}
