#pragma once

#include "platform/record.h"

// One item of the inventory.
class InventoryItem : public Record
{
public:
    // A new record holding every key of its class at its default.
    InventoryItem();
    explicit InventoryItem(Empty) {}

    static QString staticClassName() { return QStringLiteral("InventoryItem"); }
    QString className() const override { return staticClassName(); }
    Maker emptyMaker() const override
    {
        return [] { return std::shared_ptr<Record>(std::make_shared<InventoryItem>(Empty{})); };
    }
};
using InventoryItemPtr = std::shared_ptr<InventoryItem>;
