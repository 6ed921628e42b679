#pragma once

#include "platform/record.h"

class File;
class Item;
class Thelist;

// One bookkeeping year of a client.
class Year : public Record
{
public:
    // A new record holding every key of its class at its default.
    Year();
    explicit Year(Empty) {}

    static QString staticClassName() { return QStringLiteral("Year"); }
    QString className() const override { return staticClassName(); }
    Maker emptyMaker() const override
    {
        return [] { return std::shared_ptr<Record>(std::make_shared<Year>(Empty{})); };
    }
    const ChildListTable &childLists() const override;

    const RecordList<Thelist> &thelists() const { return m_thelists; }
    void setThelists(const RecordList<Thelist> &list); // stores a copy of the list given
    const RecordList<File> &files() const { return m_files; }
    void setFiles(const RecordList<File> &list); // stores a copy of the list given
    const RecordList<Item> &items() const { return m_items; }
    void setItems(const RecordList<Item> &list); // stores a copy of the list given
    const RecordList<Record> &array() const { return m_array; }
    void setArray(const RecordList<Record> &list); // keeps the list given

private:
    RecordList<Thelist> m_thelists;
    RecordList<File> m_files;
    RecordList<Item> m_items;
    RecordList<Record> m_array;
};
using YearPtr = std::shared_ptr<Year>;
