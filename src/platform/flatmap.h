#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

// A small open-addressing hash map from 64-bit keys to 64-bit values, for the archive writer's
// tables of numbers, dates and object addresses, where QHash's node allocations dominated the time
// of writing a large database.
class FlatMap
{
public:
    FlatMap() { m_slots.resize(64, Slot{emptyKey, 0}); }

    // The value under a key, or nullptr.
    const quint64 *find(quint64 key) const
    {
        if (key == emptyKey)
            return m_hasEmptyKey ? &m_emptyKeyValue : nullptr;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            const Slot &slot = m_slots[i];
            if (slot.key == key)
                return &slot.value;
            if (slot.key == emptyKey)
                return nullptr;
        }
    }

    // Starts fetching the slot of a key into the cache, for a find a little later.
    void prefetch(quint64 key) const { __builtin_prefetch(&m_slots[hash(key) & (m_slots.size() - 1)]); }

    void insert(quint64 key, quint64 value)
    {
        if (key == emptyKey) {
            m_hasEmptyKey = true;
            m_emptyKeyValue = value;
            return;
        }
        if ((m_size + 1) * 4 > m_slots.size() * 3)
            grow();
        place(key, value);
    }

private:
    // Marks a free slot; the key of the same value is kept beside the table.
    static constexpr quint64 emptyKey = ~quint64(0);

    struct Slot
    {
        quint64 key;
        quint64 value;
    };

    static size_t hash(quint64 key)
    {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return size_t(key);
    }

    void place(quint64 key, quint64 value)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (slot.key == emptyKey) {
                slot = Slot{key, value};
                ++m_size;
                return;
            }
            if (slot.key == key) {
                slot.value = value;
                return;
            }
        }
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2, Slot{emptyKey, 0});
        old.swap(m_slots);
        m_size = 0;
        for (const Slot &slot : old) {
            if (slot.key != emptyKey)
                place(slot.key, slot.value);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_size = 0;
    bool m_hasEmptyKey = false;
    quint64 m_emptyKeyValue = 0;
};

// Texts to 64-bit values, for the archive writer's table of strings written once. A slot holds 32
// bits of the text's hash and the place of its entry, eight bytes in all: looking up a text
// that is not there, and growing, never read a stored text, which at a hundred thousand records
// would each be a cache miss. A text is compared only when its hash matches.
class TextMap
{
public:
    TextMap() { m_slots.resize(64, Slot{0, 0}); }

    static quint64 hashOf(QStringView text)
    {
        return std::hash<std::u16string_view>{}(
            std::u16string_view(reinterpret_cast<const char16_t *>(text.data()), size_t(text.size())));
    }

    // The value under a text whose hash is `hash`, or nullptr.
    const quint64 *find(QStringView text, quint64 hash) const
    {
        const quint32 tag = tagOf(hash);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = tag & mask;; i = (i + 1) & mask) {
            const Slot &slot = m_slots[i];
            if (slot.entry == 0)
                return nullptr;
            if (slot.tag == tag) {
                const Entry &entry = m_entries[slot.entry - 1];
                // An empty text may have no data at all: memcmp must not see a null pointer.
                if (entry.size == text.size()
                    && (entry.data == text.data() || text.isEmpty()
                        || std::memcmp(entry.data, text.data(), size_t(text.size()) * sizeof(QChar)) == 0))
                    return &entry.value;
            }
        }
    }

    // Adds a text not yet in the map. A text that lives as long as the map is kept by its
    // address (`lives`); any other is copied, which for a QString only shares its data.
    void insert(const QString &text, quint64 hash, quint64 value, bool lives)
    {
        const QChar *data = text.constData();
        if (!lives) {
            m_kept.push_back(text);
            data = m_kept.back().constData();
        }
        m_entries.push_back(Entry{data, text.size(), value});
        if (m_entries.size() * 4 > m_slots.size() * 3)
            grow();
        place(tagOf(hash), quint32(m_entries.size()));
    }

    void insert(QStringView text, quint64 hash, quint64 value)
    {
        m_entries.push_back(Entry{text.data(), text.size(), value});
        if (m_entries.size() * 4 > m_slots.size() * 3)
            grow();
        place(tagOf(hash), quint32(m_entries.size()));
    }

private:
    struct Slot
    {
        quint32 tag;
        quint32 entry; // its place in m_entries plus one; 0 marks a free slot
    };
    struct Entry
    {
        const QChar *data;
        qsizetype size;
        quint64 value;
    };

    static quint32 tagOf(quint64 hash) { return quint32(hash ^ (hash >> 32)); }

    void place(quint32 tag, quint32 entry)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = tag & mask;
        while (m_slots[i].entry != 0)
            i = (i + 1) & mask;
        m_slots[i] = Slot{tag, entry};
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2, Slot{0, 0});
        old.swap(m_slots);
        for (const Slot &slot : old) {
            if (slot.entry != 0)
                place(slot.tag, slot.entry);
        }
    }

    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
    std::vector<QString> m_kept;
};
