#pragma once

#include <QtGlobal>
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
