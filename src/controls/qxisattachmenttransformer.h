#pragma once

#include "platform/value.h"

#include <QString>

// The attachment image name for an attachment path longer than three characters, else empty.
class QXIsAttachmentTransformer
{
public:
    static QString transformedValue(const Value &path);
};
