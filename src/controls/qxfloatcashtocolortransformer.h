#pragma once

#include "platform/properties.h"

#include <QColor>

// The text colour of a cash-book entry: green when it takes money in, else red when it pays
// out, else black. `properties` null means no entry.
class QXFloatCashToColorTransformer
{
public:
    static QColor transformedValue(const Properties *properties);
};
