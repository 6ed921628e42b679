#pragma once

#include "platform/record.h"

// One entry (income or expense) of a period; also the shape of an entry template.
class Item : public Record
{
public:
    // A new record holding every key of its class at its default.
    Item();
    explicit Item(Empty) {}

    static QString staticClassName() { return QStringLiteral("Item"); }
    QString className() const override { return staticClassName(); }
    Maker emptyMaker() const override
    {
        return [] { return std::shared_ptr<Record>(std::make_shared<Item>(Empty{})); };
    }

    // `finalAmountWith` in the decimal style of the user's locale; no value gives no text.
    QString sumString() const;
    // `date` in the short date style of the user's locale.
    QString dateString() const;
};
using ItemPtr = std::shared_ptr<Item>;
