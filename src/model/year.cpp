/*
 * Builds a new year with its default keys and child lists, and tells the record base which lists
 * it has. The default constructor applies a template and gives each of the four list members its
 * own container, while the Empty constructor in the header skips both. The setters all go through
 * setChildList, and childLists puts the same four members into one table with a name and a mode
 * each.
 */
#include "model/year.h"
#include "model/recordkeys.h"

#include "model/file.h"
#include "model/item.h"
#include "model/thelist.h"

Year::Year()
{
    // Built once, when the first new year is made, and applied to each later one; periodSums() and
    // numbered() add their keys to the six written here.
    static const Template defaults =
        makeTemplate(QList<Default>{
                         {YearKey::check, Value::Kind::Text, "2015"},
                         {YearKey::dateValue, Value::Kind::Text, ""},
                         {YearKey::comment, Value::Kind::Text, ""},
                         {YearKey::image, Value::Kind::Image, "miniYearTemplate"},
                         {YearKey::date, Value::Kind::Date},
                         {YearKey::taxBool, Value::Kind::Bool, "", 0},
                     } +
                     periodSums() + numbered("misc", 9, Value::Kind::Text));
    applyTemplate(defaults);
    m_thelists = makeList<Thelist>();
    m_files = makeList<File>();
    m_items = makeList<Item>();
    m_array = makeList<Record>();
}

void Year::setThelists(const RecordList<Thelist> &list)
{
    setChildList(m_thelists, list);
}

void Year::setFiles(const RecordList<File> &list)
{
    setChildList(m_files, list);
}

void Year::setItems(const RecordList<Item> &list)
{
    setChildList(m_items, list);
}

void Year::setArray(const RecordList<Record> &list)
{
    setChildList(m_array, list);
}

const ChildListTable &Year::childLists() const
{
    static const ChildListTable lists{
        childList<&Year::m_thelists>(QStringLiteral("thelists"), ListMode::Copy),
        childList<&Year::m_files>(QStringLiteral("files"), ListMode::Copy),
        childList<&Year::m_items>(QStringLiteral("items"), ListMode::Copy),
        childList<&Year::m_array>(QStringLiteral("array"), ListMode::Keep),
    };
    return lists;
}
