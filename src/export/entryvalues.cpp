/*
 * Finds the values the exports read of one entry in a single walk over its attributes. A table
 * built once maps interned key ids to slots, and each slot holds a pointer to a value. Slots
 * without an attribute point to a shared default, so none is null.
 */
#include "export/entryvalues.h"

#include "model/recordkeys.h"

#include <vector>

namespace {

// Slot of every interned key id, -1 for the keys the exports do not read.
struct KeySlots
{
    KeySlots()
    {
        // Same order as EntryValues::Key, because the index becomes the slot; a swapped pair would
        // silently trade two fields.
        const QString *names[EntryValues::KeyCount] = {
            &ItemKey::date, &ItemKey::title, &ItemKey::misc1, &ItemKey::number, &ItemKey::group,
            &ItemKey::account, &ItemKey::accountNumber, &ItemKey::comment, &ItemKey::taxBool,
            &ItemKey::taxTag, &ItemKey::taxPerecent, &ItemKey::finalAmount,
            &ItemKey::finalAmountWith, &ItemKey::finalAmountWithout, &ItemKey::unpaidBool,
            &ItemKey::openWith, &ItemKey::openWithout, &ItemKey::customDatevData,
            &ItemKey::customDatevAccount, &ItemKey::customDatevKey, &ItemKey::kind};
        for (int slot = 0; slot < EntryValues::KeyCount; ++slot) {
            const Properties::KeyId id = Properties::internKey(*names[slot]);
            if (slots.size() <= id)
                slots.resize(id + 1, -1);
            slots[id] = qint8(slot);
        }
    }
    std::vector<qint8> slots;
};

const Value kNone;

} // namespace

EntryValues::EntryValues(const Item &item)
{
    static const KeySlots keySlots;
    m_values.fill(&kNone);
    const Properties &properties = item.properties();
    const auto &slots = keySlots.slots;
    // Backwards, so that of several attributes with one key the first is stored last and wins.
    for (qsizetype i = properties.size() - 1; i >= 0; --i) {
        const Properties::KeyId id = properties.keyIdAt(i);
        if (id < slots.size() && slots[id] >= 0)
            m_values[slots[id]] = &properties.valueAt(i);
    }
}
