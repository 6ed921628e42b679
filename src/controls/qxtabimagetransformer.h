#pragma once

#include "platform/value.h"

#include <QString>

// The image of a period in the lists, whatever the period.
class QXTabImageTransformer
{
public:
    static QString transformedValue(const Value &) { return QStringLiteral("miniTabTemplate"); }
};
