#include "print/printmetrics.h"

#include "print/fontsubstitutes.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

QPaintDevice *PrintMetrics::layoutDevice()
{
    // Never freed: font engines cached for the device may outlive any static destruction order.
    static QImage *device = [] {
        auto *image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = qRound(72 / 0.0254);
        image->setDotsPerMeterX(dotsPerMeter);
        image->setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

void PrintMetrics::prepare(QTextDocument *document)
{
    // A null page size keeps the layout from running; layOut() gives the width.
    document->setPageSize(QSizeF(0, 0));
    document->setDocumentMargin(0);
    QTextOption option = document->defaultTextOption();
    option.setUseDesignMetrics(true);
    document->setDefaultTextOption(option);
    thread_local const QFont helvetica = FontSubstitutes::font(QStringLiteral("Helvetica"), 12);
    document->setDefaultFont(helvetica);
}

void PrintMetrics::layOut(QTextDocument *document, qreal width)
{
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    if (layout->paintDevice() != layoutDevice()) {
        // Laid out against another device already: start afresh.
        document->setPageSize(QSizeF(0, 0));
        layout->setPaintDevice(layoutDevice());
    }
    if (document->pageSize().isNull() || document->textWidth() != width) {
        // Lines keep the glyphs they were laid out with, so drawing does not shape them again.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            block.layout()->setCacheEnabled(true);
        document->setTextWidth(width);
    }
}

void PrintMetrics::prepare(QPdfWriter &writer, const QSizeF &pageSize)
{
    writer.setPageSize(QPageSize(pageSize, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Kolvar"));
}
