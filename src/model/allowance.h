#pragma once

#include "platform/record.h"

// One depreciation asset.
class Allowance : public Record
{
public:
    // A new record holding every key of its class at its default.
    Allowance();
    explicit Allowance(Empty) {}

    static QString staticClassName() { return QStringLiteral("Allowance"); }
    QString className() const override { return staticClassName(); }
    Maker emptyMaker() const override
    {
        return [] { return std::shared_ptr<Record>(std::make_shared<Allowance>(Empty{})); };
    }
};
using AllowancePtr = std::shared_ptr<Allowance>;
