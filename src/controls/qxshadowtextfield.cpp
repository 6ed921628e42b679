/*
 * Gets the embossed look from a graphics effect on the label, not from painting of its own.
 */
#include "controls/qxshadowtextfield.h"

#include <QGraphicsDropShadowEffect>

QXShadowTextField::QXShadowTextField(QWidget *parent)
    : QXShadowTextField(QString(), parent)
{}

QXShadowTextField::QXShadowTextField(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(Qt::white);
    shadow->setOffset(0, 1);
    // Radius 0 keeps the shadow a sharp copy of the letters; a larger one would smear it.
    shadow->setBlurRadius(0);
    setGraphicsEffect(shadow);
}
