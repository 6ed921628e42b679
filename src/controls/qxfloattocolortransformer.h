#pragma once

#include "platform/value.h"

#include <QColor>

// The text colour of an amount: red below 0; green from 0 on and for no amount.
class QXFloatToColorTransformer
{
public:
    static QColor transformedValue(const Value &amount);

    static QColor red();
    static QColor green();
};
