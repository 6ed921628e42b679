#pragma once

#include "platform/properties.h"

#include <QString>

// "accountNumber account" of an entry or template; `properties` null gives the empty text.
class QXTemplateTaxAmountTransformer
{
public:
    static QString transformedValue(const Properties *properties);
};
