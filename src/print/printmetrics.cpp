#include "print/printmetrics.h"

#include "print/fontsubstitutes.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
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
    document->setDocumentMargin(0);
    document->documentLayout()->setPaintDevice(layoutDevice());
    QTextOption option = document->defaultTextOption();
    option.setUseDesignMetrics(true);
    document->setDefaultTextOption(option);
    document->setDefaultFont(FontSubstitutes::font(QStringLiteral("Helvetica"), 12));
}

void PrintMetrics::prepare(QPdfWriter &writer, const QSizeF &pageSize)
{
    writer.setPageSize(QPageSize(pageSize, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Kolvar"));
}
