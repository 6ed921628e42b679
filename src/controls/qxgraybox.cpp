/*
 * Passes the base class the same colour twice and leaves the drawing to it; only the stored
 * opacity is adjusted here.
 */
#include "controls/qxgraybox.h"

QXGrayBox::QXGrayBox(QWidget *parent)
    : TexturedGradientBox(QColor::fromRgbF(0.965f, 0.961f, 0.965f),
                          QColor::fromRgbF(0.965f, 0.961f, 0.965f), false, 0.005, parent)
{}

void QXGrayBox::paintEvent(QPaintEvent *event)
{
    // The check runs at each paint, so a stored 0.05 reads back as about 0.7 only after painting.
    if (m_opacity < 0.1)
        setOpacity(double(0.7f));
    TexturedGradientBox::paintEvent(event);
}
