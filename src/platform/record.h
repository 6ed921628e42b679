#pragma once

#include "platform/keyedarchive.h"
#include "platform/properties.h"

#include <QList>
#include <QObject>
#include <memory>
#include <vector>

// A child list of a record. Lists are objects of their own: some setters keep the list given,
// so that a record and its caller share it; others store a copy.
template<class T> using RecordList = std::shared_ptr<QList<std::shared_ptr<T>>>;

template<class T> RecordList<T> makeList(const QList<std::shared_ptr<T>> &elements = {})
{
    return std::make_shared<QList<std::shared_ptr<T>>>(elements);
}

// A new list holding the records of the list given (an empty list for none): the setters that
// copy rather than keep the caller's list.
template<class T> RecordList<T> copiedList(const RecordList<T> &list)
{
    return list ? makeList<T>(*list) : makeList<T>();
}

class Record;

// How a setter stores a child list: it keeps the caller's list object (a record and its caller
// share it), or it stores a copy. A kept list missing from an archive stays absent; a copied one
// becomes empty.
enum class ListMode { Keep, Copy };

// One child list of a record class: its coder key, how its setter stores it, and the typed
// operations on the member that holds it. Made by childList<&Class::m_member>(key, mode).
struct ChildListEntry
{
    QString key;
    ListMode mode = ListMode::Copy;
    const void *(*member)(const Record &record) = nullptr;
    void (*encode)(const Record &record, KeyedEncoder &coder, const QString &key) = nullptr;
    bool (*decode)(Record &record, KeyedDecoder &coder, const QString &key, ListMode mode) = nullptr;
    // The records of the list in order; false for no list.
    bool (*elements)(const Record &record, std::vector<std::shared_ptr<Record>> &out) = nullptr;
    // Gives the record a new list of these records (of the list's class), or no list.
    void (*assign)(Record &record, const std::shared_ptr<Record> *elements, qsizetype count,
                   bool present) = nullptr;
};
using ChildListTable = QList<ChildListEntry>;

// Changes of child lists made outside a list controller reach every controller from here: the
// records notify, the controllers showing those lists follow. Main thread only.
class RecordEvents : public QObject
{
    Q_OBJECT

public:
    static RecordEvents &instance();

    // Records were added to, removed from or reordered in a list (the list object itself).
    template<class T> static void listChanged(const RecordList<T> &list)
    {
        if (list)
            Q_EMIT instance().contentsChanged(list.get());
    }

Q_SIGNALS:
    // A setter gave `owner` another list object under `key`.
    void listReplaced(const Record *owner, const QString &key);
    void contentsChanged(const void *list);
};

// The shape all records share: every attribute lives in one dictionary, `properties`, under a
// text key. Records have identity semantics: no equality or copy of their own; duplicates are
// made through the keyed archive (see Model::duplicate).
//
// A class declares its child lists once, in childLists(); coding, snapshots and the setters all
// follow that table.
class Record : public Coding
{
public:
    // Marks the constructor that makes a record without its default keys (for decoding).
    struct Empty
    {
    };

    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;

    Properties &properties() { return m_properties; }
    const Properties &properties() const { return m_properties; }
    // Stores a dictionary of its own holding the given pairs (the values are shared).
    void setProperties(const Properties &properties) { m_properties = properties; }

    // Shorthands for the views of one attribute.
    Value value(const QString &key) const { return m_properties.value(key); }
    void setValue(const QString &key, const Value &value) { m_properties.set(key, value); }
    QString text(const QString &key) const { return m_properties.text(key); }
    double floatValue(const QString &key) const { return m_properties.floatValue(key); }
    qint64 integerValue(const QString &key) const { return m_properties.integerValue(key); }
    bool boolValue(const QString &key) const { return m_properties.boolValue(key); }

    static QString staticClassName() { return QString(); } // any record class

    // The child lists of the class, in coding order.
    virtual const ChildListTable &childLists() const;
    // Makes a record of the class without keys or lists (what decoding starts from); a plain
    // function, so it can be kept apart from any record.
    using Maker = std::shared_ptr<Record> (*)();
    virtual Maker emptyMaker() const = 0;
    std::shared_ptr<Record> emptyCopy() const { return emptyMaker()(); }

    void encodeWithCoder(KeyedEncoder &coder) const override;
    bool initWithCoder(KeyedDecoder &coder) override;
    const Properties *encodedProperties() const override { return &m_properties; }

protected:
    Record() = default;

    // The setter of a child list: stores `list` in `member` as the class's table says (kept or
    // copied) and tells the controllers that the list object changed.
    template<class T> void setChildList(RecordList<T> &member, const RecordList<T> &list)
    {
        const ChildListEntry &entry = entryOf(&member);
        member = entry.mode == ListMode::Keep ? list : copiedList(list);
        Q_EMIT RecordEvents::instance().listReplaced(this, entry.key);
    }

    // The table entry of a child list: childList<&Client::m_theYears>("theYears", ListMode::Keep).
    template<auto Member> static ChildListEntry childList(const QString &key, ListMode mode);

    // One default attribute of a class: key, kind and value ("now" for dates is filled in
    // when a record is made).
    struct Default
    {
        QString key;
        Value::Kind kind;
        const char *text = "";
        double number = 0;
    };
    using Template = QList<std::pair<Properties::KeyId, Value>>;
    static Template makeTemplate(std::initializer_list<Default> defaults);
    // The keys of the form "prefix1" … "prefixN" (the spare "misc" and "float" keys).
    static QList<Default> numbered(const char *prefix, int count, Value::Kind kind);
    static Template makeTemplate(const QList<Default> &defaults);
    // The nine float sums that years, periods and cash books share ("payment" … "atSum").
    static QList<Default> periodSums();
    // Fills the properties from a class's template, with the current time in every date.
    void applyTemplate(const Template &defaults);

    Properties m_properties;

private:
    friend class RecordTreeSnapshot;
    const ChildListEntry &entryOf(const void *member) const;
};
using RecordPtr = std::shared_ptr<Record>;

// A record tree captured on the main thread for work on another one (the autosave). Taking it
// costs two reference counts per record and no allocation of its own; build() then makes the
// copy — new records and lists whose attribute dictionaries share their data with the originals
// until either side changes — on the thread that needs it. A record the tree holds in more than
// one place gets one copy held in all of them, so the copy is written as the original would be.
class RecordTreeSnapshot
{
public:
    RecordTreeSnapshot() = default;
    explicit RecordTreeSnapshot(const RecordPtr &root);
    // Several trees taken together: a record two of them hold is copied once as well.
    explicit RecordTreeSnapshot(const QList<RecordPtr> &roots);

    // The copy of the (first) tree.
    RecordPtr build() const;
    // The copies of all trees, in the order given.
    QList<RecordPtr> buildAll() const;

private:
    struct Node
    {
        Record::Maker make = nullptr; // null for a null element of a list, or a repeat
        const ChildListTable *lists = nullptr;
        Properties properties;
    };
    struct Capture;
    struct Building;
    void capture(const RecordPtr &record, std::vector<RecordPtr> &scratch, Capture &state);
    RecordPtr build(Building &state) const;

    std::vector<Node> m_nodes;          // the records in depth-first order
    std::vector<qsizetype> m_counts;    // per record and child list: its length, or -1 for none
    // Records met again: the node of the later place and the node of the first, in node order;
    // the later place captures nothing below it.
    std::vector<std::pair<size_t, size_t>> m_repeats;
    std::vector<size_t> m_repeated; // the nodes met again later, ascending
    qsizetype m_roots = 0;
};

namespace RecordDetail {
template<class> struct ListMember;
template<class R, class T> struct ListMember<std::shared_ptr<QList<std::shared_ptr<T>>> R::*>
{
    using Owner = R;
    using Element = T;
};
} // namespace RecordDetail

template<auto Member> ChildListEntry Record::childList(const QString &key, ListMode mode)
{
    using Owner = typename RecordDetail::ListMember<decltype(Member)>::Owner;
    using T = typename RecordDetail::ListMember<decltype(Member)>::Element;
    ChildListEntry entry;
    entry.key = key;
    entry.mode = mode;
    entry.member = [](const Record &record) -> const void * {
        return &(static_cast<const Owner &>(record).*Member);
    };
    entry.encode = [](const Record &record, KeyedEncoder &coder, const QString &key) {
        coder.encodeList(key, static_cast<const Owner &>(record).*Member);
    };
    entry.decode = [](Record &record, KeyedDecoder &coder, const QString &key, ListMode mode) {
        std::optional<QList<std::shared_ptr<T>>> list;
        if (!coder.decodeList(key, list))
            return false;
        RecordList<T> &member = static_cast<Owner &>(record).*Member;
        if (list)
            member = makeList<T>(*list);
        else
            member = mode == ListMode::Copy ? makeList<T>() : RecordList<T>();
        return true;
    };
    entry.elements = [](const Record &record, std::vector<std::shared_ptr<Record>> &out) {
        const RecordList<T> &list = static_cast<const Owner &>(record).*Member;
        if (!list)
            return false;
        out.insert(out.end(), list->begin(), list->end());
        return true;
    };
    entry.assign = [](Record &record, const std::shared_ptr<Record> *elements, qsizetype count,
                     bool present) {
        RecordList<T> &member = static_cast<Owner &>(record).*Member;
        if (!present) {
            member = nullptr;
            return;
        }
        member = makeList<T>();
        member->reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            member->append(std::static_pointer_cast<T>(elements[i]));
    };
    return entry;
}
