/*
 * Formats a rate as text in single precision, with or without a percent sign.
 */
#include "controls/floattoperecentstringtransformer.h"

#include <cmath>

QString FloatToPerecentStringTransformer::percentStringFromNumber(const Value &number)
{
    if (number.isNull())
        return QString();
    const QString text = plainNumberText(number);
    return text.isEmpty() ? QString() : text + QStringLiteral(" %");
}

QString FloatToPerecentStringTransformer::plainNumberText(const Value &number)
{
    const float value = float(number.floatValue());
    if (!std::isfinite(value))
        return QString();
    // 7.5 gives "7.5" and 19 gives "19"; from ten million on this format turns to exponents, so
    // 12345678 gives "1.234568e+07".
    return QString::number(double(value), 'g', 7);
}
