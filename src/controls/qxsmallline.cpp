/*
 * Draws the separator in two layers, grey first and the nearly opaque white highlight last, so
 * that the highlight is not covered. The scale of the paint device decides whether the grey fills
 * the widget or is a thin line.
 */
#include "controls/qxsmallline.h"

#include "controls/pixelline.h"

#include <QPaintEvent>
#include <QPainter>

QXSmallLine::QXSmallLine(QWidget *parent)
    : QWidget(parent)
{}

void QXSmallLine::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    const QColor grey = event->rect().height() == 1 ? QColor::fromRgbF(0.585f, 0.585f, 0.585f)
                                                    : QColor::fromRgbF(0.685f, 0.685f, 0.685f);
    const QColor highlight = QColor::fromRgbF(1, 1, 1, 0.9f);
    // The scale of the device being drawn on, whichever screen or image that is.
    if (PixelLine::deviceScale(painter) == 1.0) {
        painter.fillRect(bounds, grey);
    } else {
        PixelLine::bwDrawPixelThickLineAtPosition(painter, grey, 2, 0, bounds, true, true);
    }
    PixelLine::bwDrawPixelThickLineAtPosition(painter, highlight, 0, 0, bounds, true, true);
}
