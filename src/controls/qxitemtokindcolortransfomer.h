#pragma once

#include "platform/value.h"

#include <QString>

// The small row image of an amount: red below 0, green from 0 on; a blank image for every row
// while the kind colouring is turned off (`hideUgliness`). The result is an image name; empty
// means no image.
class QXItemToKindColorTransfomer
{
public:
    static QString transformedValue(const Value &amount, bool hideUgliness);
};
