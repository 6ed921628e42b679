#include "print/jcprintabletextview.h"

#include "print/fontsubstitutes.h"
#include "print/printmetrics.h"
#include "print/printthread.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>

JCPrintableTextView::JCPrintableTextView(const QRectF &frame)
    : PrinterTextView(frame)
{}

JCPrintableTextView::JCPrintableTextView(const QRectF &frame, Recycled recycled)
    : PrinterTextView(frame, recycled)
{}

QByteArray JCPrintableTextView::print(const PrintInfo &info, const QString &printFooter) const
{
    return printStack({this}, info, printFooter);
}

QByteArray JCPrintableTextView::printStack(const QList<const JCPrintableTextView *> &views,
                                           const PrintInfo &info, const QString &printFooter)
{
    return printStack(
        views.size(), [&views](qsizetype index) { return views.at(index); }, info, printFooter);
}

QByteArray JCPrintableTextView::printStack(qsizetype count, const StackSource &source,
                                           const PrintInfo &info, const QString &printFooter)
{
    if (count <= 0) {
        const JCPrintableTextView blank;
        return printStack({&blank}, info, printFooter);
    }
    const QMarginsF &margins = info.margins;
    const qreal sheetHeight = info.paperSize.height() - margins.top() - margins.bottom();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    PrintMetrics::prepare(writer, info.paperSize);
    QPainter painter(&writer);
    int sheet = 1;
    const auto stop = [&painter] {
        painter.end();
        return QByteArray();
    };
    // Where the current sheet begins in the whole text, and where the next view's part of it
    // begins: a view holds the text from its overlap down to its end.
    qreal offset = 0;
    qreal start = 0;
    for (qsizetype index = 0; index < count; ++index) {
        const JCPrintableTextView *view = source(index);
        const qreal used = std::max(view->usedHeight(), view->frame().height());
        const qreal skip = index > 0 ? std::clamp(view->stackOverlap(), qreal(0), used) : 0;
        const qreal end = start + used - skip;
        // Draws the view's part of the text from `from` to `to` (whole-text coordinates) on the
        // current sheet. A part that begins with the view is drawn from the view's top, its
        // overlap above the sheet's band: blank room, and a view drawn from its top keeps the
        // layout it shares with others of its markup.
        const auto draw = [&](qreal from, qreal to) {
            if (to <= from)
                return;
            painter.save();
            painter.translate(margins.left(), margins.top() + (from - offset));
            if (view->backgroundColor().isValid())
                painter.fillRect(QRectF(0, 0, view->frame().width(), to - from),
                                 view->backgroundColor());
            if (from <= start) {
                painter.translate(0, -skip);
                view->drawText(&painter, 0, skip + (to - from));
            } else {
                view->drawText(&painter, skip + (from - start), to - from);
            }
            painter.restore();
        };
        // Sheets are cut at line boundaries; a line taller than a sheet is cut through. Margins
        // that leave no room put everything on one sheet rather than on endless ones.
        while (sheetHeight >= 1 && end > offset + sheetHeight) {
            const qreal limit = offset + sheetHeight;
            const qreal after = std::max(start, offset);
            const qreal local =
                view->breakBefore(skip + (limit - start), skip + (after - start)) - skip;
            qreal cut = limit;
            if (start + local > after)
                cut = start + local;
            else if (start > offset)
                cut = start; // where the view begins: no line is cut there
            // A row that continues the table before begins its sheet with its first line, as
            // in the one table; white space above that line stays with the sheet before.
            if (skip > 0 && cut == start && start > offset) {
                if (const std::optional<qreal> row = view->firstTableRowTop(); row && *row > skip)
                    cut = std::min(limit, start + (*row - skip));
            }
            draw(after, cut);
            drawPageBorderWithSize(&painter, info.paperSize, sheet, margins.bottom(),
                                   printFooter);
            writer.newPage();
            ++sheet;
            offset = cut;
            const double within = end > start ? (offset - start) / (end - start) : 0;
            if (!PrintThread::progress((double(index) + std::clamp(within, 0.0, 1.0)) /
                                       double(count))) {
                return stop();
            }
        }
        draw(std::max(start, offset), end);
        start = end;
        if (!PrintThread::progress(double(index + 1) / double(count)))
            return stop();
    }
    drawPageBorderWithSize(&painter, info.paperSize, sheet, margins.bottom(), printFooter);
    painter.end();
    return bytes;
}

void JCPrintableTextView::drawPageBorderWithSize(QPainter *painter, const QSizeF &borderSize,
                                                 int pageNumber, qreal bottomMargin,
                                                 const QString &printFooter)
{
    const QString text = printFooter + QString::number(pageNumber);
    const QFont font = FontSubstitutes::systemFont(8);
    const QFontMetricsF metrics(font, PrintMetrics::layoutDevice());
    const qreal width = metrics.horizontalAdvance(text);
    const qreal height = metrics.height();
    const qreal x = (borderSize.width() - width) / 2;
    const qreal y = borderSize.height() - (bottomMargin + height) / 2;

    painter->save();
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->drawText(QPointF(x, y + metrics.ascent()), text);
    painter->restore();
}
