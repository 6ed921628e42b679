#pragma once

#include "platform/record.h"

class Account;
class Allowance;
class Cashbook;
class Group;
class InventoryItem;
class Item;
class Year;

// One client: the firm or person whose books are kept.
class Client : public Record
{
public:
    // A new record holding every key of its class at its default.
    Client();
    explicit Client(Empty) {}

    static QString staticClassName() { return QStringLiteral("Client"); }
    QString className() const override { return staticClassName(); }
    Maker emptyMaker() const override
    {
        return [] { return std::shared_ptr<Record>(std::make_shared<Client>(Empty{})); };
    }
    const ChildListTable &childLists() const override;

    const RecordList<Year> &theYears() const { return m_theYears; }
    void setTheYears(const RecordList<Year> &list); // keeps the list given
    const RecordList<Group> &groups() const { return m_groups; }
    void setGroups(const RecordList<Group> &list); // keeps the list given
    const RecordList<Account> &accounts() const { return m_accounts; }
    void setAccounts(const RecordList<Account> &list); // keeps the list given
    const RecordList<Item> &items() const { return m_items; }
    void setItems(const RecordList<Item> &list); // keeps the list given
    const RecordList<Cashbook> &cashbooks() const { return m_cashbooks; }
    void setCashbooks(const RecordList<Cashbook> &list); // keeps the list given
    const RecordList<Allowance> &allowances() const { return m_allowances; }
    void setAllowances(const RecordList<Allowance> &list); // keeps the list given
    const RecordList<InventoryItem> &inventorys() const { return m_inventorys; }
    void setInventorys(const RecordList<InventoryItem> &list); // keeps the list given
    const RecordList<Record> &arrayOne() const { return m_arrayOne; }
    void setArrayOne(const RecordList<Record> &list); // keeps the list given
    const RecordList<Record> &arrayTwo() const { return m_arrayTwo; }
    void setArrayTwo(const RecordList<Record> &list); // keeps the list given
    const RecordList<Record> &arrayThree() const { return m_arrayThree; }
    void setArrayThree(const RecordList<Record> &list); // keeps the list given

private:
    RecordList<Year> m_theYears;
    RecordList<Group> m_groups;
    RecordList<Account> m_accounts;
    RecordList<Item> m_items;
    RecordList<Cashbook> m_cashbooks;
    RecordList<Allowance> m_allowances;
    RecordList<InventoryItem> m_inventorys;
    RecordList<Record> m_arrayOne;
    RecordList<Record> m_arrayTwo;
    RecordList<Record> m_arrayThree;
};
using ClientPtr = std::shared_ptr<Client>;
