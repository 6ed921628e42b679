#pragma once

#include "platform/record.h"

// A bare record for the tests of the list machinery: just the keys a test gives it.
class Rec : public Record
{
public:
    Rec() = default;
    QString className() const override { return QStringLiteral("Rec"); }
    Maker emptyMaker() const override
    {
        return [] { return RecordPtr(std::make_shared<Rec>()); };
    }
};
