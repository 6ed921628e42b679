/*
 * Sets up a cash book with its default values and two child lists, entries and files, and
 * describes those lists in a table.
 */
#include "model/cashbook.h"
#include "model/recordkeys.h"

#include "model/cashbookitem.h"
#include "model/file.h"

Cashbook::Cashbook()
{
    static const Template defaults =
        makeTemplate(QList<Default>{
                         {CashbookKey::title, Value::Kind::Text, ""},
                         {CashbookKey::kassenbestand, Value::Kind::Float, "", 0},
                         {CashbookKey::date, Value::Kind::Date},
                         {CashbookKey::image, Value::Kind::Image, "miniTabTemplate"},
                         {CashbookKey::taxBool, Value::Kind::Bool, "", 0},
                     } +
                     periodSums() +
                     QList<Default>{
                         {CashbookKey::voranmeldungComment, Value::Kind::Text, ""},
                     } +
                     numbered("misc", 9, Value::Kind::Text));
    applyTemplate(defaults);
    // The lists are created here, so a cash book built through the Empty constructor starts with
    // default-constructed list members instead.
    m_items = makeList<CashBookItem>();
    m_files = makeList<File>();
}

void Cashbook::setItems(const RecordList<CashBookItem> &list)
{
    setChildList(m_items, list);
}

void Cashbook::setFiles(const RecordList<File> &list)
{
    setChildList(m_files, list);
}

// The table refers to members, not to one object's lists, so a single static copy serves all cash
// books. A new child list needs a row here as well as a makeList call in the constructor.
const ChildListTable &Cashbook::childLists() const
{
    static const ChildListTable lists{
        childList<&Cashbook::m_items>(QStringLiteral("items"), ListMode::Copy),
        childList<&Cashbook::m_files>(QStringLiteral("files"), ListMode::Copy),
    };
    return lists;
}
