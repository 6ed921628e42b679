/*
 * Formats a number with the locale's own separators, after turning away the values that have no
 * useful text.
 */
#include "controls/qxstringinparanthesestransformer.h"

#include <cmath>

QString QXStringInParanthesesTransformer::transformedValue(const Value &number,
                                                           const QLocale &locale)
{
    if (number.isNull())
        return QString();
    const double value = number.floatValue();
    if (!std::isfinite(value))
        return QString();
    // The parentheses do not stand for a minus sign: -3 in an English locale gives "(-3.00)".
    return QLatin1Char('(') + locale.toString(value, 'f', 2) + QLatin1Char(')');
}
