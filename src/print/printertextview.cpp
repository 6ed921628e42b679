#include "print/printertextview.h"

#include "print/fontsubstitutes.h"
#include "print/printmetrics.h"
#include "print/textpagebreaks.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

namespace {

const QString kRecursionError = QStringLiteral("Error: Recursion");

// Where a band starts inside a paragraph, Qt draws the paragraph's line just above the band as
// well (clipped away, but present in the PDF's text layer), so a text split over pages would
// repeat a line there. This copy of the document ends every paragraph that straddles y at y, so
// the lines above it belong to paragraphs of their own that are skipped whole. Nothing when no
// paragraph straddles y, or when the split would move any line (then the caller draws the
// original).
std::unique_ptr<QTextDocument> splitAt(const QTextDocument *document, qreal y)
{
    constexpr qreal tolerance = 0.01;
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    QList<int> splits; // positions where a paragraph is ended
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        if (!lines || lines->lineCount() < 2)
            continue;
        const qreal top = layout->blockBoundingRect(block).top();
        for (int i = 1; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const QTextLine above = lines->lineAt(i - 1);
            if (top + line.y() >= y - tolerance &&
                top + above.y() + above.height() <= y + tolerance) {
                splits.append(block.position() + line.textStart());
                break;
            }
        }
    }
    if (splits.isEmpty())
        return nullptr;

    std::unique_ptr<QTextDocument> copy(document->clone());
    PrintMetrics::prepare(copy.get());
    copy->setDefaultFont(document->defaultFont());
    copy->setTextWidth(document->textWidth());
    QTextCursor cursor(copy.get());
    cursor.beginEditBlock();
    for (auto split = splits.crbegin(); split != splits.crend(); ++split) {
        cursor.setPosition(*split);
        const QTextBlock block = cursor.block();
        if (block.textList())
            return nullptr;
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

    const auto before = TextPageBreaks::lineExtents(document);
    const auto after = TextPageBreaks::lineExtents(copy.get());
    if (before.size() != after.size())
        return nullptr;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (std::abs(before[i].first - after[i].first) > tolerance ||
            std::abs(before[i].second - after[i].second) > tolerance) {
            return nullptr;
        }
    }
    return copy;
}

} // namespace

PrinterTextView::PrinterTextView(const QRectF &frame)
    : PrinterView(frame)
    , m_text(std::make_unique<QTextDocument>())
{
    PrintMetrics::prepare(m_text.get());
}

PrinterTextView::~PrinterTextView() = default;

void PrinterTextView::setAttributedString(const QTextDocumentFragment &text)
{
    // Clearing may start the revision count afresh.
    m_fixedRevision.reset();
    m_text->clear();
    QTextCursor(m_text.get()).insertFragment(text);
}

QTextDocumentFragment PrinterTextView::attributedString() const
{
    return QTextDocumentFragment(m_text.get());
}

QString PrinterTextView::string() const
{
    return m_text->toPlainText();
}

void PrinterTextView::fixAttributes() const
{
    if (m_text->revision() == m_fixedRevision)
        return;
    FontSubstitutes::apply(m_text.get());
    m_fixedRevision = m_text->revision();
}

void PrinterTextView::layoutText() const
{
    fixAttributes();
    const qreal width = qMax<qreal>(0, frame().width() - 2 * m_inset.width());
    if (m_text->textWidth() != width)
        m_text->setTextWidth(width);
}

qreal PrinterTextView::usedHeight() const
{
    layoutText();
    return m_text->documentLayout()->documentSize().height();
}

qreal PrinterTextView::breakBefore(qreal limit, qreal after) const
{
    const qreal used = usedHeight();
    const qreal y = limit - m_inset.height();
    if (y <= 0 || y >= used)
        return limit;
    return m_inset.height() + TextPageBreaks(m_text.get()).breakBefore(y, after - m_inset.height());
}

void PrinterTextView::drawRect(QPainter *painter) const
{
    if (m_backgroundColor.isValid())
        painter->fillRect(bounds(), m_backgroundColor);
    drawText(painter, m_contentOffset, frame().height());
}

void PrinterTextView::drawText(QPainter *painter, qreal offset, qreal height) const
{
    // The text layer draws lines that merely touch the band, so the band is narrowed a little.
    constexpr qreal touching = 0.01;
    if (height <= 2 * touching)
        return;
    layoutText();
    painter->save();
    painter->setClipRect(QRectF(0, 0, frame().width(), height), Qt::IntersectClip);
    const qreal top = offset - m_inset.height();
    painter->translate(m_inset.width(), -top);
    // Only the lines in the band are drawn, so a text split over pages is not repeated in the
    // PDF's text layer.
    const std::unique_ptr<QTextDocument> split = top > 0 ? splitAt(m_text.get(), top) : nullptr;
    QTextDocument *text = split ? split.get() : m_text.get();
    text->drawContents(
        painter, QRectF(-m_inset.width(), top + touching, frame().width(), height - 2 * touching));
    painter->restore();
}

std::unique_ptr<PrinterView> PrinterTextView::clone() const
{
    auto copy = std::make_unique<PrinterTextView>(frame());
    copy->m_text.reset(m_text->clone());
    PrintMetrics::prepare(copy->m_text.get());
    copy->m_text->setDefaultFont(m_text->defaultFont());
    copy->m_inset = m_inset;
    copy->m_backgroundColor = m_backgroundColor;
    copy->m_contentOffset = m_contentOffset;
    cloneSubviewsInto(*copy);
    return copy;
}

void PrinterTextView::substituteVariables(const QVariantMap &variables)
{
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        if (!string().contains(QLatin1Char('<')))
            return;
        const QString placeholder = QStringLiteral("<%1/>").arg(it.key());
        const QVariant &value = it.value();
        if (value.metaType() == QMetaType::fromType<QString>())
            replaceText(placeholder, value.toString());
        else if (value.metaType() == QMetaType::fromType<QTextDocumentFragment>())
            replaceText(placeholder, value.value<QTextDocumentFragment>());
    }
}

QTextCharFormat PrinterTextView::formatAt(int position) const
{
    // A cursor's format is that of the character before it.
    QTextCursor cursor(m_text.get());
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

void PrinterTextView::replaceText(const QString &placeholder, const QString &value)
{
    if (placeholder.isEmpty() || m_text->find(placeholder).isNull())
        return;
    const bool recursive = value.contains(placeholder, Qt::CaseInsensitive);
    for (;;) {
        QTextCursor occurrence = m_text->find(placeholder);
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
    if (placeholder.isEmpty() || m_text->find(placeholder).isNull())
        return;
    const bool recursive = value.toPlainText().contains(placeholder, Qt::CaseInsensitive);
    for (;;) {
        QTextCursor occurrence = m_text->find(placeholder);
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
