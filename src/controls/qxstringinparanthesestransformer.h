#pragma once

#include "platform/value.h"

#include <QLocale>
#include <QString>

// A number in parentheses, in the decimal style of `locale` with two fraction digits and
// grouping: "(1.234,50)". No number, or one that is not finite, gives the empty text.
class QXStringInParanthesesTransformer
{
public:
    static QString transformedValue(const Value &number, const QLocale &locale = QLocale());
};
