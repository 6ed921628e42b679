#pragma once

#include "platform/value.h"

#include <QString>

// The large info image of an amount: red below 0, green from 0 on; empty means no image.
class QXItemToInfoColorTransformer
{
public:
    static QString transformedValue(const Value &amount);
};
