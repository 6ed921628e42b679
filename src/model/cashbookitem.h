#pragma once

#include "platform/record.h"

// One entry of a cash book.
class CashBookItem : public Record
{
public:
    // A new record holding every key of its class at its default.
    CashBookItem();
    explicit CashBookItem(Empty) {}

    static QString staticClassName() { return QStringLiteral("CashBookItem"); }
    QString className() const override { return staticClassName(); }
    Maker emptyMaker() const override
    {
        return [] { return std::shared_ptr<Record>(std::make_shared<CashBookItem>(Empty{})); };
    }
};
using CashBookItemPtr = std::shared_ptr<CashBookItem>;
