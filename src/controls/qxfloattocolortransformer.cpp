/*
 * Compares the amount as a float with 0, so NaN, for which the comparison is false, comes out
 * green like zero.
 */
#include "controls/qxfloattocolortransformer.h"

QColor QXFloatToColorTransformer::transformedValue(const Value &amount)
{
    return float(amount.floatValue()) < 0.0f ? red() : green();
}

QColor QXFloatToColorTransformer::red()
{
    return QColor::fromRgbF(0.978f, 0.248f, 0.251f);
}

QColor QXFloatToColorTransformer::green()
{
    return QColor::fromRgbF(0.133f, 0.769f, 0.132f);
}
