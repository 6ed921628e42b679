#pragma once

#include "platform/record.h"

#include <memory>
#include <utility>
#include <vector>

// A handle on a live list of records of any record class.
//
// A record's child lists are typed (`RecordList<Year>` is a shared QList of `shared_ptr<Year>`),
// and a typed list does not convert to a list of `Record`. The handle wraps the typed list itself
// (not a copy) behind a small interface of size/at/insert/remove, so code that only knows
// `Record` — the list controller above all — edits the record's own list in place: an object
// inserted through the handle lands in `client->theYears()`. Insertion checks the class: a record
// that is not a `T` is refused.
//
// A default handle holds no list. Handles compare equal when they wrap the same list object.
class RecordListRef
{
public:
    RecordListRef() = default;
    // Implicit, so any typed child list can be passed where a handle is expected.
    template<class T> RecordListRef(const RecordList<T> &list)
    {
        static_assert(std::is_base_of_v<Record, T>, "a list of records");
        if (list)
            m_access = std::make_shared<Typed<T>>(list);
    }

    bool isNull() const { return !m_access; }
    explicit operator bool() const { return !isNull(); }

    qsizetype size() const { return m_access ? m_access->size() : 0; }
    RecordPtr at(qsizetype index) const { return m_access->at(index); }
    // Puts the record at each list position i with places[i] ≥ 0 into out[places[i]], walking the
    // list in its order: records lie in memory mostly in list order, so a long list read this way
    // waits far less than one read in another order. `places` has size() entries.
    void scatter(const qint32 *places, RecordPtr *out) const
    {
        if (m_access)
            m_access->scatter(places, out);
    }
    // Position of the record (by identity), or -1.
    qsizetype indexOf(const RecordPtr &record) const;
    QList<RecordPtr> toList() const;
    // The records' addresses in list order, without taking a reference on each: for passes
    // over long lists that only read the records.
    std::vector<Record *> addresses() const
    {
        return m_access ? m_access->addresses() : std::vector<Record *>();
    }

    // Whether the record is of the list's element class.
    bool accepts(const RecordPtr &record) const
    {
        return m_access && record && m_access->accepts(record);
    }
    // Inserts at 0 ≤ index ≤ size(); false (and nothing changed) for a record of another class
    // or an index out of range.
    bool insert(qsizetype index, const RecordPtr &record);
    bool append(const RecordPtr &record) { return insert(size(), record); }
    void removeAt(qsizetype index) { m_access->removeAt(index); }

    // The wrapped list object; the same for every handle on one list.
    const void *identity() const { return m_access ? m_access->identity() : nullptr; }
    bool operator==(const RecordListRef &other) const { return identity() == other.identity(); }

    // The typed list back, or null when the handle wraps a list of another class.
    template<class T> RecordList<T> list() const
    {
        if (auto typed = std::dynamic_pointer_cast<Typed<T>>(m_access))
            return typed->list;
        return nullptr;
    }

private:
    struct Access
    {
        virtual ~Access() = default;
        virtual qsizetype size() const = 0;
        virtual RecordPtr at(qsizetype index) const = 0;
        virtual std::vector<Record *> addresses() const = 0;
        virtual void scatter(const qint32 *places, RecordPtr *out) const = 0;
        virtual qsizetype indexOf(const Record *record) const = 0;
        virtual bool accepts(const RecordPtr &record) const = 0;
        virtual void insert(qsizetype index, const RecordPtr &record) = 0;
        virtual void removeAt(qsizetype index) = 0;
        virtual const void *identity() const = 0;
    };

    template<class T> struct Typed final : Access
    {
        explicit Typed(const RecordList<T> &l)
            : list(l)
        {}
        qsizetype size() const override { return list->size(); }
        RecordPtr at(qsizetype index) const override { return list->at(index); }
        std::vector<Record *> addresses() const override
        {
            std::vector<Record *> result;
            result.reserve(size_t(list->size()));
            for (const std::shared_ptr<T> &record : std::as_const(*list))
                result.push_back(record.get());
            return result;
        }
        void scatter(const qint32 *places, RecordPtr *out) const override
        {
            const qsizetype count = list->size();
            const std::shared_ptr<T> *elements = list->constData();
            for (qsizetype i = 0; i < count; ++i) {
                if (i + 16 < count) // its reference count is written: asked for ahead
                    __builtin_prefetch(elements[i + 16].get(), 1);
                if (places[i] >= 0)
                    out[places[i]] = elements[i];
            }
        }
        // Compares addresses only: copying each element's pointer would touch every record's
        // reference count, which costs a cache miss per record in a long list.
        qsizetype indexOf(const Record *record) const override
        {
            const qsizetype count = list->size();
            const std::shared_ptr<T> *elements = list->constData();
            for (qsizetype i = 0; i < count; ++i) {
                if (elements[i].get() == record)
                    return i;
            }
            return -1;
        }
        bool accepts(const RecordPtr &record) const override
        {
            if constexpr (std::is_same_v<T, Record>)
                return true;
            else
                return dynamic_cast<const T *>(record.get()) != nullptr;
        }
        void insert(qsizetype index, const RecordPtr &record) override
        {
            list->insert(index, std::static_pointer_cast<T>(record));
        }
        void removeAt(qsizetype index) override { list->removeAt(index); }
        const void *identity() const override { return list.get(); }

        RecordList<T> list;
    };

    std::shared_ptr<Access> m_access;
};
