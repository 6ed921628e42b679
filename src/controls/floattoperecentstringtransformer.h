#pragma once

#include "platform/value.h"

#include <QString>

// A rate as "19 %": the stored single-precision number with up to seven significant digits and
// a point as decimal mark. No number, or one that is not finite, gives the empty text.
class FloatToPerecentStringTransformer
{
public:
    static QString transformedValue(const Value &number) { return percentStringFromNumber(number); }
    static QString percentStringFromNumber(const Value &number);

    // The number alone ("7.5"); empty for a value that is not finite.
    static QString plainNumberText(const Value &number);
};
