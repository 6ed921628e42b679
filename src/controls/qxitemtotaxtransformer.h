#pragma once

#include "platform/properties.h"

#include <QString>

// The tax mark of an entry: "(19%)" for the configured rates (tags 1 to 3), "(frei)" for
// tax-free (4), "(nicht)" for not taxable (5); nothing without `taxBool`, for any other tag and
// for no entry (`properties` null).
class QXItemToTaxTransformer
{
public:
    static QString transformedValue(const Properties *properties);
};
