#include "platform/listcontroller.h"

#include "platform/boundvalue.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QStringMatcher>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcListController, "kolvar.lists")

namespace {

// A value reduced to what sorting compares: the group of its kind, then a number or a text.
struct SortKey
{
    enum Rank { Absent, Number, Text, Date, Other };
    Rank rank = Absent;
    double number = 0; // numbers and dates (seconds)
    QString text;
};

bool isPlainNumber(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)\\s*$"));
    return pattern.match(text).hasMatch();
}

SortKey sortKey(const Value &value, ListController::TextOrder order)
{
    SortKey key;
    switch (value.kind()) {
    case Value::Kind::None:
        key.rank = SortKey::Absent;
        break;
    case Value::Kind::Float:
    case Value::Kind::Double:
    case Value::Kind::Bool:
    case Value::Kind::Int:
    case Value::Kind::Integer:
        key.rank = SortKey::Number;
        key.number = value.floatValue();
        break;
    case Value::Kind::Text:
    case Value::Kind::Image:
        key.text = value.toString();
        if (order == ListController::TextOrder::Localized && isPlainNumber(key.text)) {
            key.rank = SortKey::Number;
            key.number = QLocale::c().toDouble(key.text.trimmed());
        } else {
            key.rank = SortKey::Text;
        }
        break;
    case Value::Kind::Date:
        key.rank = SortKey::Date;
        key.number = value.secondsSinceReferenceDate();
        break;
    case Value::Kind::Data:
    case Value::Kind::Other:
        key.rank = SortKey::Other;
        break;
    }
    return key;
}

// A total order on doubles, NaN first, so that sorting always sees a consistent comparison.
int compareNumbers(double a, double b)
{
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    if (aNan || bNan)
        return int(bNan) - int(aNan);
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareKeys(const SortKey &a, const SortKey &b, ListController::TextOrder order,
                const QCollator *collator)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    switch (a.rank) {
    case SortKey::Number:
    case SortKey::Date:
        return compareNumbers(a.number, b.number);
    case SortKey::Text:
        if (order == ListController::TextOrder::Literal) {
            const int c = a.text.compare(b.text, Qt::CaseSensitive);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        } else {
            const int c = collator->compare(a.text, b.text);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
    case SortKey::Absent:
    case SortKey::Other:
        break;
    }
    return 0;
}

QCollator makeCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

ListController::ListController(QObject *parent)
    : QAbstractTableModel(parent)
    , m_content(makeList<Record>())
    , m_selectionModel(new QItemSelectionModel(this, this))
{
    connect(m_selectionModel, &QItemSelectionModel::selectionChanged, this,
            &ListController::selectionModelChanged);
    // Lists replaced or changed outside this controller: by a setter, an import, another
    // controller on the same list.
    connect(&RecordEvents::instance(), &RecordEvents::listReplaced, this,
            &ListController::recordListReplaced);
    connect(&RecordEvents::instance(), &RecordEvents::contentsChanged, this,
            &ListController::recordListContentsChanged);
}

void ListController::recordListReplaced(const Record *owner)
{
    if (m_parent && owner && m_parent->selectedObject().get() == owner)
        parentSelectionChanged();
}

void ListController::recordListContentsChanged(const void *list)
{
    if (!m_notifying && list && list == m_content.identity())
        rearrangeObjects();
}

void ListController::notifyContentsChanged()
{
    m_notifying = true;
    Q_EMIT RecordEvents::instance().contentsChanged(m_content.identity());
    m_notifying = false;
}

ListController::~ListController() = default;

// ---------------------------------------------------------------------------------------------
// Content

void ListController::setContent(const RecordListRef &list)
{
    if (m_parent || m_childList) {
        disconnect(m_parentConnection);
        m_parent = nullptr;
        m_childList = nullptr;
        m_makeList = nullptr;
    }
    setContentList(list);
}

void ListController::setContentFromParent(ListController *parent, ChildList child,
                                          ChildListMaker make)
{
    disconnect(m_parentConnection);
    m_parent = parent;
    m_childList = parent ? std::move(child) : nullptr;
    m_makeList = parent ? std::move(make) : nullptr;
    if (parent) {
        m_parentConnection = connect(parent, &ListController::selectionChanged, this,
                                     &ListController::parentSelectionChanged);
    }
    parentSelectionChanged();
}

void ListController::parentSelectionChanged()
{
    const RecordPtr record = m_parent ? m_parent->selectedObject() : RecordPtr();
    setContentList(record && m_childList ? m_childList(record) : RecordListRef());
}

void ListController::setContentList(const RecordListRef &list)
{
    if (list == m_content)
        return;
    m_content = list;
    applyArrangement(arrangeContent(), Cause::NewContent);
    Q_EMIT contentChanged();
}

void ListController::setObjectFactory(Factory factory, const QString &className)
{
    m_factory = std::move(factory);
    m_className = className;
}

RecordPtr ListController::newObject() const
{
    return m_factory ? m_factory() : RecordPtr();
}

// ---------------------------------------------------------------------------------------------
// Arrangement

qsizetype ListController::indexOfArrangedObject(const RecordPtr &record) const
{
    if (!record)
        return NotFound;
    return m_arranged.indexOf(record);
}

void ListController::setSortDescriptors(const QList<SortDescriptor> &descriptors)
{
    m_sortDescriptors = descriptors;
    rearrangeObjects();
}

void ListController::setFilterPredicate(const Predicate &predicate)
{
    m_filter = predicate;
    rearrangeObjects();
}

namespace {

// A pass over many records waits on memory at every one: a record, then its keys, are asked for
// some records ahead, so that the waits overlap.
constexpr size_t recordsAhead = 32;
constexpr size_t keysAhead = 20;
constexpr size_t boxesAhead = 10;
constexpr size_t textsAhead = 4;

// Records of one class mostly hold their keys in the same order, so where a key stood in the
// last record is where to look first in the next: one entry read instead of the lookup table
// and the entries. (The prefetches themselves stay in the loops: the compiler drops a helper
// function that only prefetches, having no visible effect.)
struct KeyHint
{
    Properties::KeyId id = 0;
    qsizetype index = -1;

    const Value *find(const Properties &properties)
    {
        if (index >= 0 && index < properties.size() && properties.keyIdAt(index) == id)
            return &properties.valueAt(index);
        const Value *value = properties.find(id);
        if (value) // the entries lie side by side, each the size of a value
            index = value - &properties.valueAt(0);
        return value;
    }
    // The entry where the key is expected, to be asked for ahead.
    const void *line(const Record *record) const
    {
        const qsizetype size = record ? record->properties().size() : 0;
        return size > 0 ? &record->properties().valueAt(std::clamp<qsizetype>(index, 0, size - 1))
                        : nullptr;
    }
};

// A key of one record for sorting by one numeric key: the number as an unsigned integer that
// orders as compareNumbers() does, the record's row, and its rank.
struct NumberKey
{
    quint64 number;
    qint32 row;
    quint32 rank;
};

// A record's key under a numeric sort key, kept between sorts (see SortColumn).
struct ColumnKey
{
    quint64 number;
    quint32 rank;
};

// The sort key of a value that needs no text: false for texts and images.
inline bool numericSortKey(const Value *value, SortKey::Rank &rank, double &number)
{
    number = 0;
    if (!value) {
        rank = SortKey::Absent;
        return true;
    }
    switch (value->kind()) {
    case Value::Kind::None:
        rank = SortKey::Absent;
        return true;
    case Value::Kind::Date:
        rank = SortKey::Date;
        number = value->secondsSinceReferenceDate();
        return true;
    case Value::Kind::Float:
    case Value::Kind::Double:
    case Value::Kind::Bool:
    case Value::Kind::Int:
    case Value::Kind::Integer:
        rank = SortKey::Number;
        number = value->floatValue();
        return true;
    case Value::Kind::Data:
    case Value::Kind::Other:
        rank = SortKey::Other;
        return true;
    case Value::Kind::Text:
    case Value::Kind::Image:
        break;
    }
    return false;
}

// The bits of a double turned so that unsigned order is numeric order: NaN lowest (all NaNs
// equal), and both zeros equal.
inline quint64 orderedNumber(double number)
{
    if (std::isnan(number))
        return 0;
    if (number == 0)
        number = 0; // -0 sorts with +0
    const quint64 bits = std::bit_cast<quint64>(number);
    return bits & (quint64(1) << 63) ? ~bits : bits | (quint64(1) << 63);
}

// Sorts by rank, then number, keeping the order of equal keys: a byte at a time from the lowest
// (a stable counting pass each), skipping the bytes all keys share. Already sorted keys are left
// as they are. Returns where the sorted keys are: in `keys`, or in `buffer`.
const NumberKey *sortNumberKeys(std::vector<NumberKey> &keys, std::unique_ptr<NumberKey[]> &buffer)
{
    const size_t count = keys.size();
    const auto less = [](const NumberKey &a, const NumberKey &b) {
        return a.rank != b.rank ? a.rank < b.rank : a.number < b.number;
    };
    if (std::is_sorted(keys.begin(), keys.end(), less))
        return keys.data();
    // Counts of the eight number bytes and the rank's lowest byte (ranks differ only there,
    // also as complements).
    constexpr int digits = 9;
    std::vector<std::array<quint32, 256>> counts(digits);
    for (auto &c : counts)
        c.fill(0);
    for (const NumberKey &key : keys) {
        for (int d = 0; d < 8; ++d)
            ++counts[size_t(d)][(key.number >> (8 * d)) & 0xff];
        ++counts[8][key.rank & 0xff];
    }
    buffer = std::make_unique_for_overwrite<NumberKey[]>(count);
    NumberKey *from = keys.data();
    NumberKey *to = buffer.get();
    for (int d = 0; d < digits; ++d) {
        std::array<quint32, 256> &c = counts[size_t(d)];
        const quint64 first = d < 8 ? (from[0].number >> (8 * d)) & 0xff : from[0].rank & 0xff;
        if (c[first] == count)
            continue; // every key has this byte
        quint32 offset = 0;
        for (quint32 &bucket : c)
            offset += std::exchange(bucket, offset);
        for (size_t n = 0; n < count; ++n) {
            const NumberKey &key = from[n];
            const quint64 byte = d < 8 ? (key.number >> (8 * d)) & 0xff : key.rank & 0xff;
            to[c[byte]++] = key;
        }
        std::swap(from, to);
    }
    return from;
}

// The bits in which the keys of a sort differ: those set in some keys and clear in others.
struct VaryingBits
{
    quint64 any = 0;
    quint64 all = ~quint64(0);
    void add(quint64 number)
    {
        any |= number;
        all &= number;
    }
    quint64 bits() const { return any & ~all; }
};

// The common case of a date or amount column: one rank, and the keys differ only within 32
// neighbouring bits (whole days, cents). Each key is cut down to those bits, above its position
// in the rows, so that half the memory is moved, and sorted by them a digit at a time; equal
// keys keep their order, their positions being in order. Returns false, leaving `rows` as it
// was, when the keys differ more widely.
bool sortRowsByNarrowKeys(std::vector<qint32> &rows, const ColumnKey *column, bool descending,
                          quint64 varying)
{
    const size_t count = rows.size();
    if (varying == 0)
        return true; // all keys equal: the order stays
    const int low = std::countr_zero(varying);
    if (63 - std::countl_zero(varying) - low >= 32)
        return false;
    auto packed = std::make_unique_for_overwrite<quint64[]>(count);
    bool sorted = true;
    quint64 previous = 0;
    for (size_t n = 0; n < count; ++n) {
        const quint64 number = column[size_t(rows[n])].number;
        const quint64 key = (quint64(quint32((descending ? ~number : number) >> low)) << 32) | n;
        packed[n] = key;
        sorted = sorted && previous <= key;
        previous = key;
    }
    if (sorted)
        return true;
    // Eleven bits a digit: three counting passes cover the 32 bits.
    constexpr int digitBits = 11;
    constexpr int digits = (32 + digitBits - 1) / digitBits;
    constexpr quint64 digitMask = (quint64(1) << digitBits) - 1;
    std::vector<std::array<quint32, size_t(1) << digitBits>> counts(digits);
    for (auto &c : counts)
        c.fill(0);
    for (size_t n = 0; n < count; ++n) {
        const quint64 key = packed[n] >> 32;
        for (int d = 0; d < digits; ++d)
            ++counts[size_t(d)][(key >> (digitBits * d)) & digitMask];
    }
    const auto buffer = std::make_unique_for_overwrite<quint64[]>(count);
    quint64 *from = packed.get();
    quint64 *to = buffer.get();
    for (int d = 0; d < digits; ++d) {
        auto &c = counts[size_t(d)];
        const int shift = 32 + digitBits * d;
        if (c[(from[0] >> shift) & digitMask] == count)
            continue; // every key has this digit
        quint32 offset = 0;
        for (quint32 &bucket : c)
            offset += std::exchange(bucket, offset);
        for (size_t n = 0; n < count; ++n) {
            const quint64 key = from[n];
            to[c[(key >> shift) & digitMask]++] = key;
        }
        std::swap(from, to);
    }
    std::vector<qint32> sortedRows(count);
    for (size_t k = 0; k < count; ++k)
        sortedRows[k] = rows[size_t(quint32(from[k]))];
    rows = std::move(sortedRows);
    return true;
}

// Lets go of the records of a replaced arrangement: each release writes to its record's
// counter, and the records are asked for ahead as in the passes above. With the content rows of
// the arrangement (`rows`, empty when unknown), in the content's order, as they lie in memory.
void releaseRecords(QList<RecordPtr> &&records, const std::vector<qint32> &rows)
{
    QList<RecordPtr> old = std::move(records);
    if (!old.isDetached())
        return; // shared: the other holder keeps the records
    const qsizetype size = old.size();
    std::vector<qint32> order;
    if (size_t(size) == rows.size() && size > 0) {
        const qint32 last = *std::max_element(rows.begin(), rows.end());
        std::vector<qint32> byRow(size_t(last) + 1, -1);
        for (qsizetype k = 0; k < size; ++k)
            byRow[size_t(rows[size_t(k)])] = qint32(k);
        order.reserve(size_t(size));
        for (qint32 k : byRow) {
            if (k >= 0)
                order.push_back(k);
        }
    }
    const bool inRowOrder = qsizetype(order.size()) == size;
    const auto at = [&](qsizetype i) {
        return inRowOrder ? qsizetype(order[size_t(i)]) : i;
    };
    for (qsizetype i = 0; i < size; ++i) {
        if (i + qsizetype(recordsAhead) < size)
            __builtin_prefetch(old[at(i + qsizetype(recordsAhead))].get());
        old[at(i)].reset();
    }
}

// The filter of a search field. Arranging recognises it and runs it on the records themselves,
// without taking a reference on each: a search over a long list is then a plain read.
struct SearchMatch
{
    QList<Properties::KeyId> ids;
    std::shared_ptr<const QStringMatcher> matcher;

    bool matches(const Record &record, KeyHint &hint) const
    {
        const Properties &properties = record.properties();
        for (Properties::KeyId id : ids) {
            const Value *value = id == hint.id ? hint.find(properties) : properties.find(id);
            // An absent key reads as the empty text, which contains only the empty text.
            const QStringView haystack = value ? value->textView() : QStringView();
            if (matcher->indexIn(haystack) >= 0)
                return true;
        }
        return false;
    }
    bool matches(const Record &record) const
    {
        KeyHint hint;
        hint.id = ids.value(0);
        return matches(record, hint);
    }

    // The first searched text of a record is reached through its box: the addresses to ask
    // for, the box first and, once that has come, the characters.
    const void *boxAddress(const Record &record, KeyHint &hint) const
    {
        const Value *value = ids.isEmpty() ? nullptr : hint.find(record.properties());
        return value ? value->payloadIdentity() : nullptr;
    }
    const void *textAddress(const Record &record, KeyHint &hint) const
    {
        const Value *value = ids.isEmpty() ? nullptr : hint.find(record.properties());
        return value ? value->textView().data() : nullptr;
    }
    bool operator()(const RecordPtr &record) const { return matches(*record); }
};

} // namespace

ListController::Predicate ListController::searchPredicate(const QStringList &keys,
                                                          const QString &text,
                                                          Qt::CaseSensitivity cs)
{
    SearchMatch match;
    for (const QString &key : keys)
        match.ids.append(Properties::internKey(key));
    match.matcher = std::make_shared<const QStringMatcher>(text, cs);
    return match;
}

void ListController::rearrangeObjects()
{
    if (m_parent) {
        const RecordPtr record = m_parent->selectedObject();
        const RecordListRef list = record && m_childList ? m_childList(record) : RecordListRef();
        if (!(list == m_content)) {
            setContentList(list);
            return;
        }
    }
    applyArrangement(arrangeContent(), Cause::Rearranged);
    Q_EMIT contentChanged();
}

int ListController::compareValues(const Value &a, const Value &b, TextOrder order,
                                  const QCollator *collator)
{
    std::optional<QCollator> own;
    if (!collator && order == TextOrder::Localized) {
        own.emplace(makeCollator());
        collator = &*own;
    }
    return compareKeys(sortKey(a, order), sortKey(b, order), order, collator);
}

ListController::Arrangement ListController::arrangeContent() const
{
    Arrangement arrangement;
    arrangement.content = m_content.addresses();
    const std::vector<Record *> &content = arrangement.content;
    std::vector<qint32> &rows = arrangement.rows;
    const qint32 size = qint32(content.size());
    rows.reserve(size_t(size));
    if (!m_filter) {
        for (qint32 i = 0; i < size; ++i) {
            if (content[size_t(i)])
                rows.push_back(i);
        }
    } else if (const SearchMatch *search = m_filter.target<SearchMatch>()) {
        // Each record's text is reached through three more blocks of memory, asked for in
        // turn some records ahead.
        const auto ahead = [&content](qint32 i, size_t distance) -> const Record * {
            const size_t at = size_t(i) + distance;
            return at < content.size() ? content[at] : nullptr;
        };
        KeyHint hint;
        hint.id = search->ids.value(0);
        for (qint32 i = 0; i < size; ++i) {
            if (const Record *record = ahead(i, recordsAhead))
                __builtin_prefetch(record);
            __builtin_prefetch(hint.line(ahead(i, keysAhead)));
            if (const Record *record = ahead(i, boxesAhead))
                __builtin_prefetch(search->boxAddress(*record, hint));
            if (const Record *record = ahead(i, textsAhead))
                __builtin_prefetch(search->textAddress(*record, hint));
            if (content[size_t(i)] && search->matches(*content[size_t(i)], hint))
                rows.push_back(i);
        }
    } else {
        // Any other filter takes the record itself.
        for (qint32 i = 0; i < size; ++i) {
            if (!content[size_t(i)])
                continue;
            if (const RecordPtr record = m_content.at(i); m_filter(record))
                rows.push_back(i);
        }
    }
    if (!m_sortDescriptors.isEmpty() && rows.size() > 1)
        sortRows(content, rows);
    return arrangement;
}

namespace {

// The key of one record under one numeric sort key, as the record held it when read: the
// number ordered as compareNumbers() orders it, and its rank (Text: the value sorts as text).
ColumnKey readColumnKey(const Value *value, ListController::TextOrder order)
{
    SortKey::Rank rank;
    double number;
    if (!numericSortKey(value, rank, number)) {
        const SortKey key = sortKey(*value, order);
        if (key.rank == SortKey::Text)
            return {0, SortKey::Text};
        rank = key.rank;
        number = key.number;
    }
    return {orderedNumber(number), quint32(rank)};
}

} // namespace

struct ListController::SortColumn
{
    Properties::KeyId key = 0;
    ListController::TextOrder order = ListController::TextOrder::Localized;
    const PropertiesChanges *changes = nullptr; // whose stamp `stamp` is; null: nothing read
    quint64 stamp = 0;
    std::vector<Record *> content; // the records read, in content order
    std::vector<ColumnKey> keys;   // their keys, in the same order
};

// The keys of the content under `key`, read from the records only where they may have changed
// since last time: all of them when the content or the key is another, or many records
// changed; otherwise just the records this thread changed since.
const ListController::SortColumn &ListController::sortColumn(const std::vector<Record *> &content,
                                                             Properties::KeyId key,
                                                             TextOrder order) const
{
    if (!m_sortColumn)
        m_sortColumn = std::make_unique<SortColumn>();
    SortColumn &column = *m_sortColumn;
    const PropertiesChanges &changes = propertiesChangesOfThisThread;
    const auto read = [&](const Record *record, KeyHint &hint) {
        return readColumnKey(record ? hint.find(record->properties()) : nullptr, order);
    };
    const bool sameContent = column.key == key && column.order == order &&
                             column.changes == &changes && column.content == content;
    if (sameContent && column.stamp == changes.stamp())
        return column;
    if (sameContent && changes.stamp() - column.stamp <= PropertiesChanges::kept) {
        // The records among the changed dictionaries, compared by address only: a dictionary
        // lies at the same place in every record, and a changed one may be gone by now.
        const Record *any = nullptr;
        for (const Record *record : content) {
            if ((any = record))
                break;
        }
        const quintptr offset = any ? quintptr(&any->properties()) - quintptr(any) : 0;
        std::array<quintptr, 8> changed{};
        size_t changedCount = 0;
        bool few = true;
        for (quint64 s = column.stamp; s < changes.stamp() && few; ++s) {
            const quintptr record = quintptr(changes.changedAt(s)) - offset;
            if (std::find(changed.begin(), changed.begin() + qsizetype(changedCount), record) !=
                changed.begin() + qsizetype(changedCount))
                continue;
            few = changedCount < changed.size();
            if (few)
                changed[changedCount++] = record;
        }
        if (few) {
            KeyHint hint;
            hint.id = key;
            for (size_t c = 0; c < changedCount; ++c) {
                // A record may stand in the list more than once.
                for (auto at = content.begin();
                     (at = std::find(at, content.end(), reinterpret_cast<Record *>(changed[c]))) !=
                     content.end();
                     ++at)
                    column.keys[size_t(at - content.begin())] = read(*at, hint);
            }
            column.stamp = changes.stamp();
            return column;
        }
    }
    column.key = key;
    column.order = order;
    column.changes = &changes;
    column.content = content;
    column.keys.resize(content.size());
    const size_t count = content.size();
    KeyHint hint;
    hint.id = key;
    for (size_t n = 0; n < count; ++n) {
        if (n + recordsAhead < count)
            __builtin_prefetch(content[n + recordsAhead]);
        if (n + keysAhead < count)
            __builtin_prefetch(hint.line(content[n + keysAhead]));
        column.keys[n] = read(content[n], hint);
    }
    column.stamp = changes.stamp();
    return column;
}

void ListController::sortRows(const std::vector<Record *> &content, std::vector<qint32> &rows) const
{
    const qsizetype keyCount = m_sortDescriptors.size();
    const size_t count = rows.size();
    QList<Properties::KeyId> ids;
    for (const SortDescriptor &d : m_sortDescriptors)
        ids.append(Properties::internKey(d.key));

    // One key of numbers and dates only (amounts, dates): each record's rank and number become
    // one unsigned integer that orders as they compare, sorted with the rows by their bytes.
    if (keyCount == 1) {
        const TextOrder order = m_sortDescriptors.first().textOrder;
        const SortColumn &column = sortColumn(content, ids.first(), order);
        const ColumnKey *columnKeys = column.keys.data();
        const bool descending = !m_sortDescriptors.first().ascending;
        bool numeric = true;
        VaryingBits varying;
        const quint32 firstRank = columnKeys[size_t(rows[0])].rank;
        bool oneRank = true;
        for (size_t n = 0; n < count; ++n) {
            const ColumnKey key = columnKeys[size_t(rows[n])];
            numeric = numeric && key.rank != SortKey::Text;
            varying.add(key.number);
            oneRank = oneRank && key.rank == firstRank;
        }
        // Equal keys keep the content order (the rows come in it): the byte sorts are stable,
        // and a descending order sorts the complements (which differ in the same bits).
        if (numeric && oneRank &&
            sortRowsByNarrowKeys(rows, columnKeys, descending, varying.bits()))
            return;
        if (numeric) {
            std::vector<NumberKey> keys;
            keys.reserve(count);
            for (size_t n = 0; n < count; ++n) {
                const ColumnKey key = columnKeys[size_t(rows[n])];
                if (descending)
                    keys.push_back({~key.number, rows[n], ~key.rank});
                else
                    keys.push_back({key.number, rows[n], key.rank});
            }
            std::unique_ptr<NumberKey[]> buffer;
            const NumberKey *sorted = sortNumberKeys(keys, buffer);
            for (size_t k = 0; k < count; ++k)
                rows[k] = sorted[k].row;
            return;
        }
    }

    // The keys are read once per record, not once per comparison, into one flat table; texts
    // compared by the collator get its sort key once, which orders as the collator does.
    const QCollator collator = makeCollator();
    std::vector<SortKey> keys;
    keys.reserve(count * size_t(keyCount));
    std::vector<std::optional<QCollatorSortKey>> collated(count * size_t(keyCount));
    for (size_t n = 0; n < count; ++n) {
        const Properties &properties = content[size_t(rows[n])]->properties();
        for (qsizetype k = 0; k < keyCount; ++k) {
            const Value *value = properties.find(ids.at(k));
            const TextOrder order = m_sortDescriptors.at(k).textOrder;
            keys.push_back(sortKey(value ? *value : Value(), order));
            if (keys.back().rank == SortKey::Text && order == TextOrder::Localized)
                collated[n * size_t(keyCount) + size_t(k)] = collator.sortKey(keys.back().text);
        }
    }
    std::vector<qint32> order(count);
    for (size_t n = 0; n < count; ++n)
        order[n] = qint32(n);
    std::stable_sort(order.begin(), order.end(), [&](qint32 a, qint32 b) {
        for (qsizetype k = 0; k < keyCount; ++k) {
            const size_t ia = size_t(a) * size_t(keyCount) + size_t(k);
            const size_t ib = size_t(b) * size_t(keyCount) + size_t(k);
            const SortKey &ka = keys[ia];
            const SortKey &kb = keys[ib];
            int c;
            if (ka.rank == SortKey::Text && kb.rank == SortKey::Text && collated[ia] &&
                collated[ib]) {
                const int r = collated[ia]->compare(*collated[ib]);
                c = r < 0 ? -1 : (r > 0 ? 1 : 0);
            } else {
                c = compareKeys(ka, kb, m_sortDescriptors.at(k).textOrder, &collator);
            }
            if (c != 0)
                return m_sortDescriptors.at(k).ascending ? c < 0 : c > 0;
        }
        return false;
    });
    std::vector<qint32> sorted(count);
    for (size_t n = 0; n < count; ++n)
        sorted[n] = rows[size_t(order[n])];
    rows = std::move(sorted);
}

void ListController::replaceArrangedKeepingRows(const QList<RecordPtr> &arranged)
{
    // The same records in another order: views keep their editors, scroll position and
    // persistent indexes.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QHash<const Record *, int> newRows;
    newRows.reserve(arranged.size());
    for (int row = 0; row < arranged.size(); ++row)
        newRows.insert(arranged.at(row).get(), row);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from) {
        const int row = newRows.value(m_arranged.at(index.row()).get(), -1);
        to.append(row < 0 ? QModelIndex() : createIndex(row, index.column()));
    }
    m_arranged = arranged;
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListController::applyArrangement(Arrangement arrangement, Cause cause)
{
    const QList<RecordPtr> selectedBefore = m_selectedObjects;
    const std::vector<Record *> &content = arrangement.content;
    const std::vector<qint32> &rows = arrangement.rows;
    const qsizetype count = qsizetype(rows.size());
    ++m_syncDepth;
    if (count == m_arranged.size() && m_arrangedRows.size() == rows.size() &&
        content == m_arrangedFrom) {
        // The content is as it was: the arrangement holds the same records when it takes the
        // same positions of it.
        std::vector<qint32> oldRow(content.size(), -1);
        for (size_t r = 0; r < m_arrangedRows.size(); ++r)
            oldRow[size_t(m_arrangedRows[r])] = qint32(r);
        const bool sameRecords = std::all_of(
            rows.begin(), rows.end(), [&oldRow](qint32 row) { return oldRow[size_t(row)] >= 0; });
        if (sameRecords) {
            // Views keep their editors, scroll position and persistent indexes; the records
            // move over from the old rows without being counted again.
            Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
            std::vector<qint32> newRow(content.size(), -1);
            for (size_t k = 0; k < rows.size(); ++k)
                newRow[size_t(rows[k])] = qint32(k);
            const QModelIndexList from = persistentIndexList();
            QModelIndexList to;
            to.reserve(from.size());
            for (const QModelIndex &index : from) {
                const qint32 row = newRow[size_t(m_arrangedRows[size_t(index.row())])];
                to.append(createIndex(row, index.column()));
            }
            // Moved into place, not appended: an append checks the list's capacity and sharing
            // each time.
            QList<RecordPtr> arranged(count);
            RecordPtr *place = arranged.data();
            RecordPtr *old = m_arranged.data();
            for (qint32 row : rows)
                *place++ = std::move(old[oldRow[size_t(row)]]);
            m_arranged = std::move(arranged);
            m_arrangedRows = std::move(arrangement.rows);
            changePersistentIndexList(from, to);
            Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
            --m_syncDepth;
            applySelection(m_preservesSelection ? indexesOf(selectedBefore) : IndexSet(), cause);
            return;
        }
    }

    // Taken from the content in its own order rather than the arranged one (see scatter()).
    QList<RecordPtr> arranged(count);
    {
        std::vector<qint32> places(content.size(), -1);
        for (qsizetype k = 0; k < count; ++k)
            places[size_t(rows[size_t(k)])] = qint32(k);
        if (qsizetype(content.size()) == m_content.size())
            m_content.scatter(places.data(), arranged.data());
        else
            for (qsizetype k = 0; k < count; ++k)
                arranged[k] = m_content.at(rows[size_t(k)]);
    }
    bool sameRecords = count == m_arranged.size();
    if (sameRecords) {
        // Another list of as many records (another period) tells itself by the sum and the xor
        // of their addresses, which no order changes, without a sort.
        quintptr sumBefore = 0, xorBefore = 0, sumAfter = 0, xorAfter = 0;
        for (const RecordPtr &record : std::as_const(m_arranged)) {
            sumBefore += quintptr(record.get());
            xorBefore ^= quintptr(record.get());
        }
        for (qint32 row : rows) {
            sumAfter += quintptr(content[size_t(row)]);
            xorAfter ^= quintptr(content[size_t(row)]);
        }
        sameRecords = sumBefore == sumAfter && xorBefore == xorAfter;
    }
    if (sameRecords) {
        // The same records (with the same repeats) in any order: equal once both are sorted.
        std::vector<const Record *> before;
        std::vector<const Record *> after;
        before.reserve(size_t(count));
        after.reserve(size_t(count));
        for (const RecordPtr &record : std::as_const(m_arranged))
            before.push_back(record.get());
        for (qint32 row : rows)
            after.push_back(content[size_t(row)]);
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        sameRecords = before == after;
    }
    if (sameRecords) {
        replaceArrangedKeepingRows(arranged);
    } else {
        beginResetModel();
        QList<RecordPtr> replaced = std::exchange(m_arranged, std::move(arranged));
        endResetModel();
        releaseRecords(std::move(replaced), m_arrangedRows);
    }
    m_arrangedFrom = std::move(arrangement.content);
    m_arrangedRows = std::move(arrangement.rows);
    --m_syncDepth;
    applySelection(m_preservesSelection ? indexesOf(selectedBefore) : IndexSet(), cause);
}

// ---------------------------------------------------------------------------------------------
// Selection

qsizetype ListController::selectionIndex() const
{
    return m_selection.isEmpty() ? NotFound : m_selection.first();
}

QList<RecordPtr> ListController::selectedObjects() const
{
    return m_selectedObjects;
}

RecordPtr ListController::selectedObject() const
{
    return m_selectedObjects.isEmpty() ? RecordPtr() : m_selectedObjects.first();
}

ListController::IndexSet ListController::normalized(IndexSet indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

ListController::IndexSet ListController::indexesOf(const QList<RecordPtr> &records) const
{
    IndexSet indexes;
    if (records.size() <= 8) {
        for (const RecordPtr &record : records) {
            const qsizetype index = indexOfArrangedObject(record);
            if (index != NotFound)
                indexes.append(index);
        }
        return normalized(indexes);
    }
    // One pass over the arrangement instead of a search per record: a large selection kept
    // across a rearrangement would otherwise cost its size times the list's.
    QSet<const Record *> wanted;
    wanted.reserve(records.size());
    for (const RecordPtr &record : records) {
        if (record)
            wanted.insert(record.get());
    }
    indexes.reserve(wanted.size());
    for (qsizetype i = 0; i < m_arranged.size() && !wanted.isEmpty(); ++i) {
        // Removed once found, so a repeated record gives its first row, as indexOf() does.
        if (wanted.remove(m_arranged.at(i).get()))
            indexes.append(i);
    }
    return indexes;
}

bool ListController::setSelectionIndex(qsizetype index)
{
    if (index < 0 || index >= count()) {
        applySelection({}, Cause::Explicit);
        return index == NotFound;
    }
    return setSelectionIndexes({index});
}

bool ListController::setSelectionIndexes(const IndexSet &indexes)
{
    const IndexSet wanted = normalized(indexes);
    IndexSet valid;
    for (qsizetype index : wanted) {
        if (index >= 0 && index < count())
            valid.append(index);
    }
    applySelection(valid, Cause::Explicit);
    return valid.size() == wanted.size();
}

bool ListController::setSelectedObjects(const QList<RecordPtr> &records)
{
    const IndexSet indexes = indexesOf(records);
    applySelection(indexes, Cause::Explicit);
    return indexes.size() == records.size();
}

bool ListController::addSelectionIndexes(const IndexSet &indexes)
{
    return setSelectionIndexes(m_selection + indexes);
}

bool ListController::removeSelectionIndexes(const IndexSet &indexes)
{
    IndexSet remaining;
    for (qsizetype index : m_selection) {
        if (!indexes.contains(index))
            remaining.append(index);
    }
    return setSelectionIndexes(remaining);
}

bool ListController::canSelectNext() const
{
    return !m_selection.isEmpty() && selectionIndex() + 1 < count();
}

bool ListController::canSelectPrevious() const
{
    return !m_selection.isEmpty() && selectionIndex() > 0;
}

void ListController::selectNext()
{
    if (canSelectNext())
        setSelectionIndex(selectionIndex() + 1);
}

void ListController::selectPrevious()
{
    if (canSelectPrevious())
        setSelectionIndex(selectionIndex() - 1);
}

void ListController::applySelection(IndexSet indexes, Cause cause, qsizetype anchor,
                                    bool updateModel)
{
    indexes = normalized(indexes);
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(),
                                 [this](qsizetype i) { return i < 0 || i >= count(); }),
                  indexes.end());
    if (indexes.isEmpty() && m_avoidsEmptySelection && count() > 0) {
        const bool hadSelection = !m_selectedObjects.isEmpty();
        switch (cause) {
        case Cause::Explicit:
            break;
        case Cause::NewContent:
            indexes = {0};
            break;
        case Cause::Rearranged:
            if (hadSelection)
                indexes = {0};
            break;
        case Cause::Removed:
            if (hadSelection)
                indexes = {std::clamp<qsizetype>(anchor, 0, count() - 1)};
            break;
        }
    }

    QList<RecordPtr> objects;
    objects.reserve(indexes.size());
    for (qsizetype index : indexes)
        objects.append(m_arranged.at(index));

    const bool changed = indexes != m_selection || objects != m_selectedObjects;
    m_selection = indexes;
    m_selectedObjects = objects;
    if (updateModel)
        pushSelectionToModel();
    if (changed) {
        Q_EMIT selectionTaken();
        Q_EMIT selectionChanged();
    }
}

void ListController::pushSelectionToModel()
{
    ++m_syncDepth;
    QItemSelection selection;
    const int lastColumn = columnCount() - 1;
    for (qsizetype i = 0; i < m_selection.size();) {
        qsizetype j = i;
        while (j + 1 < m_selection.size() && m_selection.at(j + 1) == m_selection.at(j) + 1)
            ++j;
        selection.select(index(int(m_selection.at(i)), 0),
                         index(int(m_selection.at(j)), lastColumn));
        i = j + 1;
    }
    m_selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    if (m_selection.isEmpty()) {
        m_selectionModel->clearCurrentIndex();
    } else if (!m_selection.contains(m_selectionModel->currentIndex().row())) {
        m_selectionModel->setCurrentIndex(index(int(m_selection.first()), 0),
                                          QItemSelectionModel::NoUpdate);
    }
    --m_syncDepth;
}

void ListController::selectionModelChanged()
{
    if (m_syncDepth > 0)
        return;
    IndexSet rows;
    const QModelIndexList selected = m_selectionModel->selectedIndexes();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    applySelection(rows, Cause::Explicit, 0, false);
}

// ---------------------------------------------------------------------------------------------
// Changes

RecordPtr ListController::add()
{
    if (!canAdd())
        return RecordPtr();
    RecordPtr record = newObject();
    if (!addObject(record))
        return RecordPtr();
    return record;
}

bool ListController::addObject(const RecordPtr &record)
{
    return addObjects({record});
}

bool ListController::addObjects(const QList<RecordPtr> &records)
{
    IndexSet indexes;
    for (qsizetype k = 0; k < records.size(); ++k)
        indexes.append(count() + k);
    return insertRecords(records, indexes, m_selectsInsertedObjects);
}

bool ListController::insertObject(const RecordPtr &record, qsizetype index)
{
    return insertObjects({record}, {index});
}

bool ListController::insertObjects(const QList<RecordPtr> &records, const IndexSet &indexes)
{
    return insertRecords(records, indexes, m_selectsInsertedObjects);
}

qsizetype ListController::contentInsertPosition(qsizetype arrangedIndex) const
{
    if (arrangedIndex < count()) {
        const qsizetype position = m_content.indexOf(m_arranged.at(arrangedIndex));
        if (position >= 0)
            return position;
    }
    return m_content.size();
}

bool ListController::canMakeList() const
{
    return m_parent && m_childList && m_makeList && m_parent->selectedObject();
}

bool ListController::makeMissingList()
{
    if (!canMakeList())
        return false;
    const RecordPtr record = m_parent->selectedObject();
    m_makeList(record);
    setContentList(m_childList(record));
    return !m_content.isNull();
}

bool ListController::insertRecords(const QList<RecordPtr> &records, const IndexSet &indexes,
                                   bool select)
{
    if (m_content.isNull() && !records.isEmpty())
        makeMissingList();
    if (m_content.isNull() || records.isEmpty() || records.size() != indexes.size()) {
        if (m_content.isNull())
            qCWarning(lcListController) << "no list to insert into";
        return false;
    }
    for (qsizetype k = 0; k < records.size(); ++k) {
        const qsizetype index = indexes.at(k);
        if (!m_content.accepts(records.at(k)) || index < 0 || index > count() + k ||
            (k > 0 && index <= indexes.at(k - 1))) {
            qCWarning(lcListController)
                << "refused to insert" << (records.at(k) ? records.at(k)->className() : "null")
                << "at" << index << "into a list of" << m_className;
            return false;
        }
    }

    const QList<RecordPtr> selectedBefore = m_selectedObjects;
    forgetArrangedRows();
    ++m_syncDepth;
    for (qsizetype k = 0; k < records.size(); ++k) {
        const qsizetype index = indexes.at(k);
        m_content.insert(contentInsertPosition(index), records.at(k));
        beginInsertRows(QModelIndex(), int(index), int(index));
        m_arranged.insert(index, records.at(k));
        endInsertRows();
    }
    --m_syncDepth;
    applySelection(select ? indexes : indexesOf(selectedBefore), Cause::Explicit);
    Q_EMIT contentChanged();
    notifyContentsChanged();
    return true;
}

void ListController::remove()
{
    removeObjectsAtArrangedObjectIndexes(m_selection);
}

void ListController::removeObject(const RecordPtr &record)
{
    removeObjects({record});
}

void ListController::removeObjects(const QList<RecordPtr> &records)
{
    IndexSet arranged;
    QList<RecordPtr> hidden;
    for (const RecordPtr &record : records) {
        const qsizetype index = indexOfArrangedObject(record);
        if (index != NotFound)
            arranged.append(index);
        else if (record)
            hidden.append(record);
    }
    removeArranged(normalized(arranged), hidden);
}

void ListController::removeObjectsAtArrangedObjectIndexes(const IndexSet &indexes)
{
    IndexSet valid;
    for (qsizetype index : normalized(indexes)) {
        if (index >= 0 && index < count())
            valid.append(index);
    }
    removeArranged(valid, {});
}

void ListController::removeArranged(const IndexSet &indexes,
                                    const QList<RecordPtr> &outsideArrangement)
{
    if (indexes.isEmpty() && outsideArrangement.isEmpty())
        return;

    // The record that moves up into the place of the first removed selected row is selected
    // when the whole selection goes.
    qsizetype anchor = 0;
    for (qsizetype selected : m_selection) {
        if (indexes.contains(selected)) {
            anchor = selected - std::count_if(indexes.begin(), indexes.end(),
                                              [selected](qsizetype i) { return i < selected; });
            break;
        }
    }

    QList<RecordPtr> removed = outsideArrangement;
    for (qsizetype index : indexes)
        removed.append(m_arranged.at(index));
    // From the last row up, so the rows of those still to go stay where they were.
    for (qsizetype k = removed.size() - 1; k >= 0; --k) {
        const RecordPtr &record = removed.at(k);
        // A list shown in its own order, or sorted as it was filled, holds the record at its
        // row: looked for there first, a long list is not searched for every removal.
        const qsizetype row =
            k >= outsideArrangement.size() ? indexes.at(k - outsideArrangement.size()) : -1;
        const bool atRow = row >= 0 && row < m_content.size() && m_content.at(row) == record;
        const qsizetype position = atRow ? row : m_content.indexOf(record);
        if (position >= 0)
            m_content.removeAt(position);
    }

    QList<RecordPtr> survivors;
    for (const RecordPtr &record : m_selectedObjects) {
        if (!removed.contains(record))
            survivors.append(record);
    }

    forgetArrangedRows();
    ++m_syncDepth;
    for (qsizetype i = indexes.size() - 1; i >= 0;) {
        qsizetype first = i;
        while (first > 0 && indexes.at(first - 1) == indexes.at(first) - 1)
            --first;
        beginRemoveRows(QModelIndex(), int(indexes.at(first)), int(indexes.at(i)));
        m_arranged.remove(indexes.at(first), i - first + 1);
        endRemoveRows();
        i = first - 1;
    }
    --m_syncDepth;
    applySelection(indexesOf(survivors), Cause::Removed, anchor);
    Q_EMIT contentChanged();
    notifyContentsChanged();
}

ListController::IndexSet
ListController::moveObjectsInArrangedObjectsFromIndexes(const IndexSet &indexes, qsizetype target)
{
    IndexSet moving;
    for (qsizetype index : normalized(indexes)) {
        if (index >= 0 && index < count())
            moving.append(index);
    }
    if (moving.isEmpty())
        return {};
    target = std::clamp<qsizetype>(target, 0, count());

    // The rows above the target that leave shift the landing place up by their number.
    const qsizetype below =
        std::count_if(moving.begin(), moving.end(), [target](qsizetype i) { return i < target; });
    const qsizetype start = target - below;
    IndexSet result;
    for (qsizetype k = 0; k < moving.size(); ++k)
        result.append(start + k);

    QList<RecordPtr> records;
    for (qsizetype index : moving)
        records.append(m_arranged.at(index));
    QList<RecordPtr> arranged;
    for (qsizetype i = 0; i < count(); ++i) {
        if (!moving.contains(i))
            arranged.append(m_arranged.at(i));
    }
    // In the content the block lands before the record that follows it in the arrangement.
    const RecordPtr follower = start < arranged.size() ? arranged.at(start) : RecordPtr();
    for (const RecordPtr &record : records)
        m_content.removeAt(m_content.indexOf(record));
    qsizetype position = follower ? m_content.indexOf(follower) : -1;
    if (position < 0)
        position = m_content.size();
    for (const RecordPtr &record : records)
        m_content.insert(position++, record);
    for (qsizetype k = 0; k < records.size(); ++k)
        arranged.insert(start + k, records.at(k));

    const QList<RecordPtr> selectedBefore = m_selectedObjects;
    forgetArrangedRows();
    ++m_syncDepth;
    replaceArrangedKeepingRows(arranged);
    --m_syncDepth;
    applySelection(indexesOf(selectedBefore), Cause::Explicit);
    Q_EMIT contentChanged();
    notifyContentsChanged();
    return result;
}

void ListController::emitRowChanged(qsizetype row)
{
    if (row >= 0 && row < count())
        Q_EMIT dataChanged(index(int(row), 0), index(int(row), columnCount() - 1));
}

void ListController::setValue(const RecordPtr &record, const QString &key, const Value &value)
{
    if (!record)
        return;
    record->setValue(key, value);
    emitRowChanged(indexOfArrangedObject(record));
    Q_EMIT objectChanged(record, key);
}

void ListController::refresh(const RecordPtr &record)
{
    if (record) {
        emitRowChanged(indexOfArrangedObject(record));
    } else if (count() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(int(count()) - 1, columnCount() - 1));
    }
    Q_EMIT objectChanged(record, QString());
}

// ---------------------------------------------------------------------------------------------
// Table model

void ListController::setColumns(const QList<Column> &columns)
{
    ++m_syncDepth;
    beginResetModel();
    m_columns = columns;
    endResetModel();
    --m_syncDepth;
    pushSelectionToModel();
}

int ListController::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_arranged.size());
}

int ListController::columnCount(const QModelIndex &parent) const
{
    // A list view needs one column even when none is configured.
    return parent.isValid() ? 0 : int(std::max<qsizetype>(1, m_columns.size()));
}

QVariant ListController::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const RecordPtr &record = m_arranged.at(index.row());
    if (role == RecordRole)
        return QVariant::fromValue(record);
    if (index.column() >= m_columns.size())
        return QVariant();
    const Column &column = m_columns.at(index.column());
    // Views ask for many roles per cell; the value is looked up only for those that show it.
    switch (role) {
    case Qt::DisplayRole:
        if (column.text)
            return column.text(*record);
        if (column.formatter)
            return column.formatter(record->value(column.key));
        if (column.kind == Value::Kind::Bool)
            return QVariant();
        return BoundValue::displayText(record->value(column.key));
    case Qt::EditRole:
        return BoundValue::editData(record->value(column.key), column.kind);
    case Qt::CheckStateRole:
        if (column.kind == Value::Kind::Bool)
            return record->value(column.key).boolValue() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::ForegroundRole:
        if (column.color) {
            const QColor color = column.color(*record);
            if (color.isValid())
                return color;
        }
        return QVariant();
    case Qt::BackgroundRole:
        if (column.background) {
            const QColor color = column.background(*record);
            if (color.isValid())
                return color;
        }
        return QVariant();
    case Subtitle1Role:
        return column.subtitle1 ? QVariant(column.subtitle1(*record)) : QVariant();
    case Subtitle2Role:
        return column.subtitle2 ? QVariant(column.subtitle2(*record)) : QVariant();
    case Qt::DecorationRole:
        if (column.image) {
            const QImage image = column.image(*record);
            if (!image.isNull())
                return image;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        if (column.alignment != Qt::Alignment())
            return int(column.alignment.toInt());
        return QVariant();
    case ValueRole:
        return QVariant::fromValue(record->value(column.key));
    default:
        return QVariant();
    }
}

bool ListController::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        index.column() >= m_columns.size())
        return false;
    const Column &column = m_columns.at(index.column());
    if (!column.editable)
        return false;
    const RecordPtr record = m_arranged.at(index.row());
    std::optional<Value> newValue;
    if (role == Qt::EditRole) {
        newValue = BoundValue::fromVariant(value, column.kind, record->value(column.key));
    } else if (role == Qt::CheckStateRole && column.kind == Value::Kind::Bool) {
        newValue = Value::fromBool(value.toInt() == Qt::Checked);
    }
    if (!newValue)
        return false;
    setValue(record, column.key, *newValue);
    return true;
}

QVariant ListController::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ListController::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (m_dragHandler) {
        // Rows are dragged and dropped on; the space below the last row takes drops too.
        result |= Qt::ItemIsDropEnabled;
        if (index.isValid())
            result |= Qt::ItemIsDragEnabled;
    }
    if (!index.isValid() || index.column() >= m_columns.size())
        return result;
    const Column &column = m_columns.at(index.column());
    if (column.editable) {
        result |= column.kind == Value::Kind::Bool ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
    return result;
}

QStringList ListController::mimeTypes() const
{
    return m_dragHandler ? m_dragHandler->mimeTypes() : QStringList();
}

QMimeData *ListController::mimeData(const QModelIndexList &indexes) const
{
    if (!m_dragHandler)
        return nullptr;
    IndexSet rows;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && index.model() == this)
            rows.append(index.row());
    }
    rows = normalized(rows);
    return rows.isEmpty() ? nullptr : m_dragHandler->mimeData(rows);
}

bool ListController::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row,
                                     int /*column*/, const QModelIndex &parent) const
{
    return m_dragHandler && data && m_dragHandler->canDrop(data, action, row, parent);
}

bool ListController::dropMimeData(const QMimeData *data, Qt::DropAction action, int row,
                                  int /*column*/, const QModelIndex &parent)
{
    return m_dragHandler && data && m_dragHandler->drop(data, action, row, parent);
}

Qt::DropActions ListController::supportedDragActions() const
{
    return m_dragHandler ? Qt::CopyAction | Qt::MoveAction : Qt::IgnoreAction;
}

Qt::DropActions ListController::supportedDropActions() const
{
    return m_dragHandler ? Qt::CopyAction | Qt::MoveAction : Qt::IgnoreAction;
}
