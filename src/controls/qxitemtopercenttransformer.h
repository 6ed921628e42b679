#pragma once

#include "platform/value.h"

#include <QString>

// The per-mille sign for a set flag, else the empty text.
class QXItemToPercentTransformer
{
public:
    static QString transformedValue(const Value &flag);
};
