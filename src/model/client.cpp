/*
 * Sets up a client, the record that holds the child lists for years, categories, accounts,
 * entries, cash books, assets and inventory. The default constructor applies the value table and
 * then creates the lists, while the setters replace one list at a time through setChildList. The
 * childLists table names the same members for code that handles a record's lists generically.
 */
#include "model/client.h"
#include "model/recordkeys.h"

#include "model/account.h"
#include "model/allowance.h"
#include "model/cashbook.h"
#include "model/group.h"
#include "model/inventoryitem.h"
#include "model/item.h"
#include "model/year.h"

Client::Client()
{
    // Built once, on the first client. Most texts start empty, but company has a visible
    // placeholder and taxationKind starts at 1, not 0.
    static const Template defaults =
        makeTemplate(QList<Default>{
                         {ClientKey::image, Value::Kind::Image, "client"},
                         {ClientKey::company, Value::Kind::Text, "Neue Firma"},
                         {ClientKey::taxNumber, Value::Kind::Text, ""},
                         {ClientKey::elsterNumber, Value::Kind::Text, ""},
                         {ClientKey::taxationKind, Value::Kind::Int, "", 1},
                         {ClientKey::datevConsultantNumber, Value::Kind::Text, ""},
                         {ClientKey::datevClientNumber, Value::Kind::Text, ""},
                     } +
                     numbered("misc", 9, Value::Kind::Text));
    applyTemplate(defaults);
    // Every list member gets its own list here; the Empty constructor leaves them
    // default-constructed.
    m_theYears = makeList<Year>();
    m_groups = makeList<Group>();
    m_accounts = makeList<Account>();
    m_items = makeList<Item>();
    m_cashbooks = makeList<Cashbook>();
    m_allowances = makeList<Allowance>();
    m_inventorys = makeList<InventoryItem>();
    // These three are typed on the base class Record, so they can hold records of any class.
    m_arrayOne = makeList<Record>();
    m_arrayTwo = makeList<Record>();
    m_arrayThree = makeList<Record>();
}

// The setters pass only the member and the new list; the mode, Keep for all ten lists, is stated
// in childLists. A client therefore keeps the list it is given, whereas Cashbook stores a copy.
void Client::setTheYears(const RecordList<Year> &list)
{
    setChildList(m_theYears, list);
}

void Client::setGroups(const RecordList<Group> &list)
{
    setChildList(m_groups, list);
}

void Client::setAccounts(const RecordList<Account> &list)
{
    setChildList(m_accounts, list);
}

void Client::setItems(const RecordList<Item> &list)
{
    setChildList(m_items, list);
}

void Client::setCashbooks(const RecordList<Cashbook> &list)
{
    setChildList(m_cashbooks, list);
}

void Client::setAllowances(const RecordList<Allowance> &list)
{
    setChildList(m_allowances, list);
}

void Client::setInventorys(const RecordList<InventoryItem> &list)
{
    setChildList(m_inventorys, list);
}

void Client::setArrayOne(const RecordList<Record> &list)
{
    setChildList(m_arrayOne, list);
}

void Client::setArrayTwo(const RecordList<Record> &list)
{
    setChildList(m_arrayTwo, list);
}

void Client::setArrayThree(const RecordList<Record> &list)
{
    setChildList(m_arrayThree, list);
}

// A list added to the class needs a row here too, besides its member, its makeList call and its
// setter. The template argument ties the row to the member's type, and the string is the name it
// goes by.
const ChildListTable &Client::childLists() const
{
    static const ChildListTable lists{
        childList<&Client::m_theYears>(QStringLiteral("theYears"), ListMode::Keep),
        childList<&Client::m_groups>(QStringLiteral("groups"), ListMode::Keep),
        childList<&Client::m_accounts>(QStringLiteral("accounts"), ListMode::Keep),
        childList<&Client::m_items>(QStringLiteral("items"), ListMode::Keep),
        childList<&Client::m_cashbooks>(QStringLiteral("cashbooks"), ListMode::Keep),
        childList<&Client::m_allowances>(QStringLiteral("allowances"), ListMode::Keep),
        childList<&Client::m_inventorys>(QStringLiteral("inventorys"), ListMode::Keep),
        childList<&Client::m_arrayOne>(QStringLiteral("arrayOne"), ListMode::Keep),
        childList<&Client::m_arrayTwo>(QStringLiteral("arrayTwo"), ListMode::Keep),
        childList<&Client::m_arrayThree>(QStringLiteral("arrayThree"), ListMode::Keep),
    };
    return lists;
}
