/*
 * Sets up a new Thelist with its default attributes and two child lists, and describes those lists
 * to generic code. The table from childLists lets serialization read and assign items and files
 * without knowing this class.
 */
#include "model/thelist.h"
#include "model/recordkeys.h"

#include "model/file.h"
#include "model/item.h"

Thelist::Thelist()
{
    // Built at the first construction and reused; each new record then gets its values from
    // applyTemplate.
    static const Template defaults =
        makeTemplate(QList<Default>{
                         {ThelistKey::title, Value::Kind::Text, ""},
                         {ThelistKey::comment, Value::Kind::Text, ""},
                         {ThelistKey::date, Value::Kind::Date},
                         {ThelistKey::image, Value::Kind::Image, "miniList"},
                         {ThelistKey::taxBool, Value::Kind::Bool, "", 0},
                     } +
                     periodSums() +
                     QList<Default>{
                         {ThelistKey::voranmeldungComment, Value::Kind::Text, ""},
                     } +
                     numbered("misc", 9, Value::Kind::Text));
    applyTemplate(defaults);
    m_items = makeList<Item>();
    m_files = makeList<File>();
}

void Thelist::setItems(const RecordList<Item> &list)
{
    setChildList(m_items, list);
}

void Thelist::setFiles(const RecordList<File> &list)
{
    setChildList(m_files, list);
}

const ChildListTable &Thelist::childLists() const
{
    // The names double as dictionary keys, so they must differ from the attribute keys above.
    static const ChildListTable lists{
        childList<&Thelist::m_items>(QStringLiteral("items"), ListMode::Copy),
        childList<&Thelist::m_files>(QStringLiteral("files"), ListMode::Copy),
    };
    return lists;
}
