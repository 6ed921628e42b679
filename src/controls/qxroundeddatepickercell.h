#pragma once

#include "controls/roundedfieldwidget.h"

#include <QDateEdit>

// A date field with corners rounded at radius 3; when bezeled it has a grey outline and a white
// background, otherwise the background its palette gives.
class QXRoundedDatePickerCell : public RoundedFieldWidget<QDateEdit>
{
    Q_OBJECT
    Q_PROPERTY(bool bezeled READ isBezeled WRITE setBezeled)

public:
    explicit QXRoundedDatePickerCell(QWidget *parent = nullptr);
};
