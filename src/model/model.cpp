#include "model/model.h"

#include "model/account.h"
#include "model/allowance.h"
#include "model/cashbook.h"
#include "model/cashbookitem.h"
#include "model/client.h"
#include "model/file.h"
#include "model/group.h"
#include "model/inventoryitem.h"
#include "model/item.h"
#include "model/thelist.h"
#include "model/year.h"

namespace Model {
namespace {

template<class T> void add(ClassRegistry &registry)
{
    registry.add(T::staticClassName(), [] { return std::make_shared<T>(Record::Empty{}); });
}

} // namespace

const ClassRegistry &classes()
{
    static const ClassRegistry registry = [] {
        ClassRegistry r;
        add<Client>(r);
        add<Year>(r);
        add<Thelist>(r);
        add<File>(r);
        add<Item>(r);
        add<Account>(r);
        add<Group>(r);
        add<Cashbook>(r);
        add<CashBookItem>(r);
        add<Allowance>(r);
        add<InventoryItem>(r);
        return r;
    }();
    return registry;
}

RecordPtr duplicateRecord(const RecordPtr &record)
{
    if (!record)
        return nullptr;
    const KeyedArchive::Result result = unarchive(KeyedArchive::archiveObject(record));
    // What was just written is always readable; a failure here would be a fault of the codec.
    Q_ASSERT(result.ok());
    return result.root.objectAs<Record>();
}

RecordPtr snapshotRecord(const RecordPtr &record)
{
    if (!record)
        return nullptr;
    const CodingPtr made = classes().make(record->className());
    auto copy = std::static_pointer_cast<Record>(made);
    copy->setProperties(record->properties());
    if (auto client = std::dynamic_pointer_cast<Client>(record)) {
        auto c = std::static_pointer_cast<Client>(copy);
        c->setTheYears(snapshotList(client->theYears()));
        c->setGroups(snapshotList(client->groups()));
        c->setAccounts(snapshotList(client->accounts()));
        c->setItems(snapshotList(client->items()));
        c->setCashbooks(snapshotList(client->cashbooks()));
        c->setAllowances(snapshotList(client->allowances()));
        c->setInventorys(snapshotList(client->inventorys()));
        c->setArrayOne(snapshotList(client->arrayOne()));
        c->setArrayTwo(snapshotList(client->arrayTwo()));
        c->setArrayThree(snapshotList(client->arrayThree()));
    } else if (auto year = std::dynamic_pointer_cast<Year>(record)) {
        auto y = std::static_pointer_cast<Year>(copy);
        y->setThelists(snapshotList(year->thelists()));
        y->setFiles(snapshotList(year->files()));
        y->setItems(snapshotList(year->items()));
        y->setArray(snapshotList(year->array()));
    } else if (auto period = std::dynamic_pointer_cast<Thelist>(record)) {
        auto t = std::static_pointer_cast<Thelist>(copy);
        t->setItems(snapshotList(period->items()));
        t->setFiles(snapshotList(period->files()));
    } else if (auto cashbook = std::dynamic_pointer_cast<Cashbook>(record)) {
        auto k = std::static_pointer_cast<Cashbook>(copy);
        k->setItems(snapshotList(cashbook->items()));
        k->setFiles(snapshotList(cashbook->files()));
    }
    return copy;
}

} // namespace Model
