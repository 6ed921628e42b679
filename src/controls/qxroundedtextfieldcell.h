#pragma once

#include "controls/roundedfieldwidget.h"

#include <QLineEdit>

// A text field with corners rounded at radius 3 and, when bezeled, a grey outline.
class QXRoundedTextFieldCell : public RoundedFieldWidget<QLineEdit>
{
    Q_OBJECT
    Q_PROPERTY(bool bezeled READ isBezeled WRITE setBezeled)

public:
    explicit QXRoundedTextFieldCell(QWidget *parent = nullptr);
};
