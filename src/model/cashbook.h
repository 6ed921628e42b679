#pragma once

#include "platform/record.h"

class CashBookItem;
class File;

// One cash book with its cash-book entries.
class Cashbook : public Record
{
public:
    // A new record holding every key of its class at its default.
    Cashbook();
    explicit Cashbook(Empty) {}

    static QString staticClassName() { return QStringLiteral("Cashbook"); }
    QString className() const override { return staticClassName(); }
    Maker emptyMaker() const override
    {
        return [] { return std::shared_ptr<Record>(std::make_shared<Cashbook>(Empty{})); };
    }
    const ChildListTable &childLists() const override;

    const RecordList<CashBookItem> &items() const { return m_items; }
    void setItems(const RecordList<CashBookItem> &list); // stores a copy of the list given
    const RecordList<File> &files() const { return m_files; }
    void setFiles(const RecordList<File> &list); // stores a copy of the list given

private:
    RecordList<CashBookItem> m_items;
    RecordList<File> m_files;
};
using CashbookPtr = std::shared_ptr<Cashbook>;
