#pragma once

#include "platform/value.h"

#include <QColor>

// The colour of an entry or template kind: red for expenses, green for income, clear otherwise.
class QXTemplateKindToClolorTransformer
{
public:
    static QColor transformedValue(const Value &kind);
};
