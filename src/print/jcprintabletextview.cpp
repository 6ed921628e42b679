#include "print/jcprintabletextview.h"

#include "print/fontsubstitutes.h"
#include "print/printmetrics.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

JCPrintableTextView::JCPrintableTextView(const QRectF &frame)
    : PrinterTextView(frame)
{}

QByteArray JCPrintableTextView::print(const PrintInfo &info, const QString &printFooter) const
{
    const QMarginsF &margins = info.margins;
    const qreal textHeight = std::max(usedHeight(), frame().height());
    const qreal sheetHeight = info.paperSize.height() - margins.top() - margins.bottom();

    // Sheets cut at line boundaries; a line taller than a sheet is cut through. Margins that
    // leave no room put everything on one sheet rather than on endless ones.
    QList<QPair<qreal, qreal>> sheets;
    if (sheetHeight < 1) {
        sheets.append({0, textHeight});
    } else {
        qreal offset = 0;
        do {
            qreal cut = breakBefore(offset + sheetHeight, offset);
            if (cut <= offset)
                cut = offset + sheetHeight;
            cut = std::min(cut, textHeight);
            sheets.append({offset, cut});
            offset = cut;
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
            painter.save();
            painter.translate(margins.left(), margins.top());
            if (backgroundColor().isValid())
                painter.fillRect(QRectF(0, 0, frame().width(), bottom - top), backgroundColor());
            drawText(&painter, top, bottom - top);
            painter.restore();
            drawPageBorderWithSize(&painter, info.paperSize, int(i + 1), margins.bottom(),
                                   printFooter);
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
