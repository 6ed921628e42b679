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

QByteArray JCPrintableTextView::print(const PrintInfo &info, const QString &printFooter) const
{
    return printStack({this}, info, printFooter);
}

namespace {
// The share of a print job's progress that cutting the text into sheets takes.
constexpr double kCutShare = 0.1;
} // namespace

QByteArray JCPrintableTextView::printStack(const QList<const JCPrintableTextView *> &views,
                                           const PrintInfo &info, const QString &printFooter)
{
    if (views.isEmpty()) {
        const JCPrintableTextView blank;
        return printStack({&blank}, info, printFooter);
    }
    const QMarginsF &margins = info.margins;
    // Where each view begins in the whole text.
    QList<qreal> tops;
    qreal textHeight = 0;
    for (const JCPrintableTextView *view : views) {
        tops.append(textHeight);
        textHeight += std::max(view->usedHeight(), view->frame().height());
    }
    const auto viewAt = [&](qreal y) {
        const auto after = std::upper_bound(tops.cbegin(), tops.cend(), y);
        return std::max<qsizetype>(0, (after - tops.cbegin()) - 1);
    };
    const auto bottomOf = [&](qsizetype index) {
        return index + 1 < tops.size() ? tops.at(index + 1) : textHeight;
    };
    const qreal sheetHeight = info.paperSize.height() - margins.top() - margins.bottom();

    // Sheets cut at line boundaries; a line taller than a sheet is cut through. Margins that
    // leave no room put everything on one sheet rather than on endless ones.
    QList<QPair<qreal, qreal>> sheets;
    if (sheetHeight < 1) {
        sheets.append({0, textHeight});
    } else {
        qreal offset = 0;
        do {
            const qreal limit = offset + sheetHeight;
            qreal cut = limit;
            if (limit < textHeight) {
                const qsizetype index = viewAt(limit);
                const qreal top = tops.at(index);
                const qreal local = views.at(index)->breakBefore(limit - top,
                                                                 std::max<qreal>(0, offset - top));
                if (top + local > offset && local > std::max<qreal>(0, offset - top))
                    cut = top + local;
                else if (top > offset)
                    cut = top; // where the view begins: no line is cut there
            }
            cut = std::min(cut, textHeight);
            sheets.append({offset, cut});
            offset = cut;
            // Finding the cuts reads every line once: a small part of the bar.
            if (!PrintThread::progress(kCutShare * offset / textHeight))
                return {};
        } while (offset < textHeight);
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        PrintMetrics::prepare(writer, info.paperSize);
        QPainter painter(&writer);
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            if (i > 0)
                writer.newPage();
            const auto [top, bottom] = sheets.at(i);
            for (qsizetype index = viewAt(top);
                 index < views.size() && tops.at(index) < bottom; ++index) {
                const JCPrintableTextView *view = views.at(index);
                const qreal from = std::max(top, tops.at(index));
                const qreal to = std::min(bottom, bottomOf(index));
                if (to <= from)
                    continue;
                painter.save();
                painter.translate(margins.left(), margins.top() + (from - top));
                if (view->backgroundColor().isValid())
                    painter.fillRect(QRectF(0, 0, view->frame().width(), to - from),
                                     view->backgroundColor());
                view->drawText(&painter, from - tops.at(index), to - from);
                painter.restore();
            }
            views.first()->drawPageBorderWithSize(&painter, info.paperSize, int(i + 1),
                                                  margins.bottom(), printFooter);
            if (!PrintThread::progress(kCutShare +
                                       (1 - kCutShare) * double(i + 1) / double(sheets.size()))) {
                painter.end();
                return {};
            }
        }
    }
    return bytes;
}

void JCPrintableTextView::drawPageBorderWithSize(QPainter *painter, const QSizeF &borderSize,
                                                 int pageNumber, qreal bottomMargin,
                                                 const QString &printFooter) const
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
