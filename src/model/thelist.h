#pragma once

#include "platform/record.h"

class File;
class Item;

// One accounting period of a year.
class Thelist : public Record
{
public:
    // A new record holding every key of its class at its default.
    Thelist();
    explicit Thelist(Empty) {}

    static QString staticClassName() { return QStringLiteral("Thelist"); }
    QString className() const override { return staticClassName(); }
    Maker emptyMaker() const override
    {
        return [] { return std::shared_ptr<Record>(std::make_shared<Thelist>(Empty{})); };
    }
    const ChildListTable &childLists() const override;

    const RecordList<Item> &items() const { return m_items; }
    void setItems(const RecordList<Item> &list); // stores a copy of the list given
    const RecordList<File> &files() const { return m_files; }
    void setFiles(const RecordList<File> &list); // stores a copy of the list given

private:
    RecordList<Item> m_items;
    RecordList<File> m_files;
};
using ThelistPtr = std::shared_ptr<Thelist>;
