#pragma once

#include "platform/value.h"

#include <QString>

// "Kassenbucheintrag" for an entry taken over into a cash book (its marker is longer than three
// characters), else the empty text.
class QXIsKassenbuchTransformer
{
public:
    static QString transformedValue(const Value &marker);
};
