#include "platform/properties.h"

#include <QHash>
#include <QReadWriteLock>
#include <deque>

namespace {

// Records are read from worker threads (title suggestions, backups), so the key table locks.
struct KeyTable
{
    QReadWriteLock lock;
    QHash<QString, Properties::KeyId> ids;
    std::deque<QString> names;
};

KeyTable &keyTable()
{
    static KeyTable table;
    return table;
}

// The id of a key that has been interned before, or -1; lookups never grow the table.
qint64 findKey(const QString &key)
{
    KeyTable &table = keyTable();
    QReadLocker locker(&table.lock);
    auto it = table.ids.constFind(key);
    return it == table.ids.constEnd() ? -1 : qint64(*it);
}

} // namespace

Properties::KeyId Properties::internKey(const QString &key)
{
    KeyTable &table = keyTable();
    {
        QReadLocker locker(&table.lock);
        auto it = table.ids.constFind(key);
        if (it != table.ids.constEnd())
            return *it;
    }
    QWriteLocker locker(&table.lock);
    auto it = table.ids.constFind(key);
    if (it != table.ids.constEnd())
        return *it;
    const KeyId id = KeyId(table.names.size());
    table.names.push_back(key);
    table.ids.insert(key, id);
    return id;
}

QString Properties::keyName(KeyId key)
{
    KeyTable &table = keyTable();
    QReadLocker locker(&table.lock);
    return key < table.names.size() ? table.names[key] : QString();
}

namespace {
// Below this many keys a dictionary keeps no table: a scan that starts where the key stood last
// finds it as quickly, and a loaded database of 100,000 entries spares a table per record. Every
// record class has fewer keys; only dictionaries from elsewhere, which may hold thousands, get
// one, so that setting all their keys is not quadratic.
constexpr qsizetype indexedFrom = 128;

// Where each key stood in the dictionary this thread last found it in. The records of one class
// keep their keys in the order of their class's defaults, so a lookup in the next record mostly
// hits at once. Per thread, as records are read on workers as well.
struct KeyHint
{
    Properties::KeyId key = ~Properties::KeyId(0);
    quint32 index = 0;
};
constexpr size_t keyHints = 128;
thread_local std::array<KeyHint, keyHints> lastPlaceOfKey;
// Entry positions are stored plus one in a byte up to here; larger dictionaries (none in a
// database, but a crafted file may hold one) take four bytes a slot, so that they never scan.
constexpr qsizetype byteSlotsUpTo = 0xFE;

template<typename Slots, typename Entries>
qsizetype probe(const Slots &slots, const Entries &entries, Properties::KeyId key,
                size_t (*slotOf)(Properties::KeyId, size_t))
{
    const size_t mask = slots.size() - 1;
    for (size_t s = slotOf(key, mask);; s = (s + 1) & mask) {
        const auto slot = slots[s];
        if (slot == 0)
            return -1;
        if (entries[slot - 1].key == key)
            return qsizetype(slot - 1);
    }
}

template<typename Slots>
void place(Slots &slots, size_t start, qsizetype index)
{
    const size_t mask = slots.size() - 1;
    size_t s = start & mask;
    while (slots[s] != 0)
        s = (s + 1) & mask;
    slots[s] = typename Slots::value_type(index + 1);
}
} // namespace

qsizetype Properties::indexOf(KeyId key) const
{
    if (const SlotTable *table = m_slots.constData()) {
        if (!table->wide.empty())
            return probe(table->wide, m_entries, key, &Properties::slotOf);
        return probe(table->slots, m_entries, key, &Properties::slotOf);
    }
    KeyHint &hint = lastPlaceOfKey[key % keyHints];
    const qsizetype count = m_entries.size();
    if (hint.key == key && qsizetype(hint.index) < count && m_entries[hint.index].key == key)
        return qsizetype(hint.index);
    for (qsizetype i = 0; i < count; ++i) {
        if (m_entries[i].key == key) {
            hint = {key, quint32(i)};
            return i;
        }
    }
    return -1;
}

void Properties::indexEntry(qsizetype index)
{
    SlotTable &table = *m_slots; // a shared table is copied first
    if (!table.wide.empty()) {
        place(table.wide, slotOf(m_entries[index].key, table.wide.size() - 1), index);
        return;
    }
    place(table.slots, slotOf(m_entries[index].key, table.slots.size() - 1), index);
}

void Properties::rebuildIndex()
{
    m_slots.reset();
    const qsizetype count = m_entries.size();
    if (count < indexedFrom)
        return;
    // At most three quarters full, so probes stay short.
    size_t size = 32;
    while (size * 3 < size_t(count) * 4)
        size *= 2;
    m_slots.reset(new SlotTable);
    if (count <= byteSlotsUpTo)
        m_slots->slots.assign(size, 0);
    else
        m_slots->wide.assign(size, 0);
    for (qsizetype i = 0; i < count; ++i)
        indexEntry(i);
}

qsizetype Properties::indexOf(const QString &key) const
{
    if (m_entries.isEmpty())
        return -1;
    const qint64 id = findKey(key);
    return id < 0 ? -1 : indexOf(KeyId(id));
}

Value Properties::value(const QString &key) const
{
    const qsizetype i = indexOf(key);
    return i < 0 ? Value() : Value(m_entries[i]);
}

void Properties::set(KeyId key, const Value &value)
{
    propertiesChangesOfThisThread.note(this);
    const qsizetype i = indexOf(key);
    if (i >= 0)
        static_cast<Value &>(m_entries[i]) = value;
    else {
        m_entries.append(Entry{key, value});
        indexAppended();
    }
}

void Properties::appendNew(KeyId key, Value &&value)
{
    Q_ASSERT(indexOf(key) < 0);
    propertiesChangesOfThisThread.note(this);
    m_entries.emplace_back(key, std::move(value));
    indexAppended();
}

void Properties::indexAppended()
{
    const qsizetype count = m_entries.size();
    const SlotTable *table = m_slots.constData();
    // A byte table holds positions up to byteSlotsUpTo; one more key moves to a wide one.
    if (table && size_t(count) * 4 <= table->size() * 3 &&
        (!table->wide.empty() || count <= byteSlotsUpTo))
        indexEntry(count - 1);
    else if (count >= indexedFrom)
        rebuildIndex();
}

void Properties::set(const QString &key, const Value &value)
{
    set(internKey(key), value);
}

bool Properties::remove(const QString &key)
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        return false;
    m_entries.removeAt(i);
    propertiesChangesOfThisThread.note(this);
    if (m_slots.constData())
        rebuildIndex();
    return true;
}

QStringList Properties::keys() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        result.append(keyName(entry.key));
    return result;
}

QString Properties::keyAt(qsizetype index) const
{
    return keyName(m_entries.at(index).key);
}

bool Properties::operator==(const Properties &other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    for (const Entry &entry : m_entries) {
        const qsizetype j = other.indexOf(entry.key);
        if (j < 0 || static_cast<const Value &>(other.m_entries[j]) != entry)
            return false;
    }
    return true;
}
