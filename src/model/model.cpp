/*
 * Registers the record classes for decoding and copies records by a round trip through the
 * archive. A record class left out of the registry cannot be decoded, so duplicateRecord, which
 * decodes with the same registry, depends on it too.
 */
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
    // Makes the record without defaults, so a decoded one gains no key its source lacked.
    registry.add(T::staticClassName(), [] { return std::make_shared<T>(Record::Empty{}); });
}

} // namespace

const ClassRegistry &classes()
{
    // Built once, on the first call, and shared by later ones.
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
    return result.value.objectAs<Record>();
}

} // namespace Model
