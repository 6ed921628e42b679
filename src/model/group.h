#pragma once

#include "platform/record.h"

// One entry category.
class Group : public Record
{
public:
    // A new record holding every key of its class at its default.
    Group();
    explicit Group(Empty) {}

    static QString staticClassName() { return QStringLiteral("Group"); }
    QString className() const override { return staticClassName(); }
    Maker emptyMaker() const override
    {
        return [] { return std::shared_ptr<Record>(std::make_shared<Group>(Empty{})); };
    }
};
using GroupPtr = std::shared_ptr<Group>;
