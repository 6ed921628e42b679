#pragma once

#include "platform/record.h"

// One attachment of a year, a period or a cash book.
class File : public Record
{
public:
    // A new record holding every key of its class at its default.
    File();
    explicit File(Empty) {}

    static QString staticClassName() { return QStringLiteral("File"); }
    QString className() const override { return staticClassName(); }
    Maker emptyMaker() const override
    {
        return [] { return std::shared_ptr<Record>(std::make_shared<File>(Empty{})); };
    }
};
using FilePtr = std::shared_ptr<File>;
