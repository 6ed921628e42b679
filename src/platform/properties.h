#pragma once

#include "platform/value.h"

#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class Properties;

// The dictionaries this thread changed last, in order. A reader that keeps values taken from
// many records (a long list's sort keys) asks which dictionaries changed since it read them,
// instead of reading every record again. Only addresses are kept: a reader compares them and
// reads the record itself anew. Each thread keeps its own: records shown in a list are changed
// only on the thread that shows them, and a worker's copies are none of its business.
class PropertiesChanges
{
public:
    static constexpr quint64 kept = 256;

    // Counts every change this thread made; equal stamps mean no change in between.
    quint64 stamp() const { return m_stamp; }
    // The dictionary changed at `stamp`, while the stamp is at most `kept` behind.
    const Properties *changedAt(quint64 stamp) const { return m_changed[stamp % kept]; }
    void note(const Properties *changed)
    {
        m_changed[m_stamp % kept] = changed;
        ++m_stamp;
    }

private:
    quint64 m_stamp = 0;
    std::array<const Properties *, kept> m_changed{};
};

inline thread_local PropertiesChanges propertiesChangesOfThisThread;

// The attribute dictionary of a record: text keys to values, in the order the keys were first
// set. Keys are interned process-wide, so an entry costs 24 bytes however long its key is.
class Properties
{
public:
    using KeyId = quint32;

    // Every way a dictionary gets other contents is noted, a new one at a reused address too.
    Properties() { propertiesChangesOfThisThread.note(this); }
    Properties(const Properties &other)
        : m_entries(other.m_entries)
        , m_slots(other.m_slots)
    {
        propertiesChangesOfThisThread.note(this);
    }
    Properties(Properties &&other) noexcept
        : m_entries(std::move(other.m_entries))
        , m_slots(std::move(other.m_slots))
    {
        propertiesChangesOfThisThread.note(this);
        propertiesChangesOfThisThread.note(&other);
    }
    Properties &operator=(const Properties &other)
    {
        m_entries = other.m_entries;
        m_slots = other.m_slots;
        propertiesChangesOfThisThread.note(this);
        return *this;
    }
    Properties &operator=(Properties &&other) noexcept
    {
        m_entries = std::move(other.m_entries);
        m_slots = std::move(other.m_slots);
        propertiesChangesOfThisThread.note(this);
        propertiesChangesOfThisThread.note(&other);
        return *this;
    }
    ~Properties() = default;

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    void reserve(qsizetype count) { m_entries.reserve(count); }

    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    // The value under the key; an absent key gives a None value.
    Value value(const QString &key) const;
    // Replaces the value under the key (a new key is appended).
    void set(const QString &key, const Value &value);
    void set(KeyId key, const Value &value);
    // Adds a key the dictionary does not hold yet, without searching for it: for readers that
    // know their keys to be distinct.
    void appendNew(KeyId key, Value &&value);
    bool remove(const QString &key);
    void clear()
    {
        m_entries.clear();
        m_slots.reset();
        propertiesChangesOfThisThread.note(this);
    }

    QStringList keys() const;
    QString keyAt(qsizetype index) const;
    KeyId keyIdAt(qsizetype index) const { return m_entries.at(index).key; }
    const Value &valueAt(qsizetype index) const { return m_entries.at(index); }
    // The two shared blocks a copy of the dictionary counts in (null: none), for a loop copying
    // many dictionaries to ask for ahead.
    const void *entriesBlock() const
    {
        // The count lies in the header just before the entries.
        return reinterpret_cast<const char *>(m_entries.constData()) - sizeof(QArrayData);
    }
    const void *tableBlock() const { return m_slots.constData(); }

    // The numeric and text views of the value under a key.
    QString text(const QString &key) const { return value(key).toString(); }
    double floatValue(const QString &key) const { return value(key).floatValue(); }
    qint64 integerValue(const QString &key) const { return value(key).integerValue(); }
    bool boolValue(const QString &key) const { return value(key).boolValue(); }
    QDateTime date(const QString &key) const { return value(key).toDateTime(); }

    // Same keys with equal values, in any order.
    bool operator==(const Properties &other) const;
    bool operator!=(const Properties &other) const { return !(*this == other); }

    // The value under an interned key, or null: for readers that look up one key in many
    // records and so intern it once.
    const Value *find(KeyId key) const
    {
        const qsizetype i = indexOf(key);
        return i < 0 ? nullptr : &m_entries[i];
    }

    static KeyId internKey(const QString &key);
    static QString keyName(KeyId key);

private:
    // The key sits in the tail padding of the value (the C++ ABI of this platform lays a
    // derived member there), so an entry takes 16 bytes instead of 24: a large database holds
    // millions of them.
    struct Entry : Value
    {
        Entry(KeyId key, const Value &value)
            : Value(value)
            , key(key)
        {}
        Entry(KeyId key, Value &&value)
            : Value(std::move(value))
            , key(key)
        {}
        KeyId key;
    };
    static_assert(sizeof(Entry) == sizeof(Value), "an entry keeps the size of its value");
    qsizetype indexOf(const QString &key) const;
    qsizetype indexOf(KeyId key) const;
    static size_t slotOf(KeyId key, size_t mask) { return (key * 0x9E3779B1u) & mask; }
    void indexEntry(qsizetype index);
    void indexAppended();
    void rebuildIndex();

    // Above more keys than any record class has, an open-addressing table of entry positions
    // plus one (0 is free), a byte each (four for very large dictionaries), so setting every key
    // of a large dictionary from elsewhere is not quadratic; records scan, and keep no table. The entries alone keep the order the keys were first set in. Copies of
    // a dictionary share the table until one of them adds or removes a key.
    struct SlotTable : QSharedData
    {
        std::vector<quint8> slots;
        std::vector<quint32> wide; // instead of `slots` above 254 keys
        size_t size() const { return wide.empty() ? slots.size() : wide.size(); }
    };

    QList<Entry> m_entries;
    QSharedDataPointer<SlotTable> m_slots; // null: no table
};
