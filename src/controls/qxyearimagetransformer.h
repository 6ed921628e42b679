#pragma once

#include "platform/value.h"

#include <QString>

// The image of a year in the lists, whatever the year.
class QXYearImageTransformer
{
public:
    static QString transformedValue(const Value &) { return QStringLiteral("miniYearTemplate"); }
};
