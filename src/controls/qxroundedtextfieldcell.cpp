/*
 * Hands its frame settings to RoundedFieldWidget and keeps the text four pixels off the left and
 * right edges.
 */
#include "controls/qxroundedtextfieldcell.h"

QXRoundedTextFieldCell::QXRoundedTextFieldCell(QWidget *parent)
    : RoundedFieldWidget({3, QColor::fromRgbF(0.495f, 0.495f, 0.495f, 0.7f), 1.5, false}, parent)
{
    setTextMargins(4, 0, 4, 0);
}
