/*
 * Hands its frame settings to RoundedFieldWidget, which supplies the behaviour around the date
 * field.
 */
#include "controls/qxroundeddatepickercell.h"

QXRoundedDatePickerCell::QXRoundedDatePickerCell(QWidget *parent)
    : RoundedFieldWidget({3, QColor::fromRgbF(0.573f, 0.594f, 0.606f, 0.7f), 2.0, true}, parent)
{}
