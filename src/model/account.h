#pragma once

#include "platform/record.h"

// One account of the client's chart of accounts.
class Account : public Record
{
public:
    // A new record holding every key of its class at its default.
    Account();
    explicit Account(Empty) {}

    static QString staticClassName() { return QStringLiteral("Account"); }
    QString className() const override { return staticClassName(); }
    Maker emptyMaker() const override
    {
        return [] { return std::shared_ptr<Record>(std::make_shared<Account>(Empty{})); };
    }
};
using AccountPtr = std::shared_ptr<Account>;
