#include "model/client.h"

#include "model/account.h"
#include "model/allowance.h"
#include "model/cashbook.h"
#include "model/group.h"
#include "model/inventoryitem.h"
#include "model/item.h"
#include "model/year.h"

namespace {

const QString kTheYears = QStringLiteral("theYears");
const QString kGroups = QStringLiteral("groups");
const QString kAccounts = QStringLiteral("accounts");
const QString kItems = QStringLiteral("items");
const QString kCashbooks = QStringLiteral("cashbooks");
const QString kAllowances = QStringLiteral("allowances");
const QString kInventorys = QStringLiteral("inventorys");
const QString kArrayOne = QStringLiteral("arrayOne");
const QString kArrayTwo = QStringLiteral("arrayTwo");
const QString kArrayThree = QStringLiteral("arrayThree");

} // namespace

Client::Client()
{
    static const Template defaults =
        makeTemplate(QList<Default>{
                         {"image", Value::Kind::Image, "client"},
                         {"company", Value::Kind::Text, "Neue Firma"},
                         {"taxNumber", Value::Kind::Text, ""},
                         {"elsterNumber", Value::Kind::Text, ""},
                         {"taxationKind", Value::Kind::Int, "", 1},
                         {"datevConsultantNumber", Value::Kind::Text, ""},
                         {"datevClientNumber", Value::Kind::Text, ""},
                     } +
                     numbered("misc", 9, Value::Kind::Text));
    applyTemplate(defaults);
    m_theYears = makeList<Year>();
    m_groups = makeList<Group>();
    m_accounts = makeList<Account>();
    m_items = makeList<Item>();
    m_cashbooks = makeList<Cashbook>();
    m_allowances = makeList<Allowance>();
    m_inventorys = makeList<InventoryItem>();
    m_arrayOne = makeList<Record>();
    m_arrayTwo = makeList<Record>();
    m_arrayThree = makeList<Record>();
}

void Client::setTheYears(const RecordList<Year> &list)
{
    m_theYears = list;
}

void Client::setGroups(const RecordList<Group> &list)
{
    m_groups = list;
}

void Client::setAccounts(const RecordList<Account> &list)
{
    m_accounts = list;
}

void Client::setItems(const RecordList<Item> &list)
{
    m_items = list;
}

void Client::setCashbooks(const RecordList<Cashbook> &list)
{
    m_cashbooks = list;
}

void Client::setAllowances(const RecordList<Allowance> &list)
{
    m_allowances = list;
}

void Client::setInventorys(const RecordList<InventoryItem> &list)
{
    m_inventorys = list;
}

void Client::setArrayOne(const RecordList<Record> &list)
{
    m_arrayOne = list;
}

void Client::setArrayTwo(const RecordList<Record> &list)
{
    m_arrayTwo = list;
}

void Client::setArrayThree(const RecordList<Record> &list)
{
    m_arrayThree = list;
}

void Client::encodeWithCoder(KeyedEncoder &coder) const
{
    Record::encodeWithCoder(coder);
    coder.encodeList(kTheYears, m_theYears);
    coder.encodeList(kGroups, m_groups);
    coder.encodeList(kAccounts, m_accounts);
    coder.encodeList(kItems, m_items);
    coder.encodeList(kCashbooks, m_cashbooks);
    coder.encodeList(kAllowances, m_allowances);
    coder.encodeList(kInventorys, m_inventorys);
    coder.encodeList(kArrayOne, m_arrayOne);
    coder.encodeList(kArrayTwo, m_arrayTwo);
    coder.encodeList(kArrayThree, m_arrayThree);
}

bool Client::initWithCoder(KeyedDecoder &coder)
{
    if (!Record::initWithCoder(coder))
        return false;
    return decodeKeptList(coder, kTheYears, m_theYears) &&
           decodeKeptList(coder, kGroups, m_groups) &&
           decodeKeptList(coder, kAccounts, m_accounts) && decodeKeptList(coder, kItems, m_items) &&
           decodeKeptList(coder, kCashbooks, m_cashbooks) &&
           decodeKeptList(coder, kAllowances, m_allowances) &&
           decodeKeptList(coder, kInventorys, m_inventorys) &&
           decodeKeptList(coder, kArrayOne, m_arrayOne) &&
           decodeKeptList(coder, kArrayTwo, m_arrayTwo) &&
           decodeKeptList(coder, kArrayThree, m_arrayThree);
}
