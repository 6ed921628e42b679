#pragma once

#include "platform/value.h"

#include <QColor>

// The text colour of an open-item flag: orange when set, black otherwise.
class OpenItemColorTransformer
{
public:
    static QColor transformedValue(const Value &flag);
};
