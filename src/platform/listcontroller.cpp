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
#include <cmath>
#include <optional>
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
    }
    setContentList(list);
}

void ListController::setContentFromParent(ListController *parent, ChildList child)
{
    disconnect(m_parentConnection);
    m_parent = parent;
    m_childList = parent ? std::move(child) : nullptr;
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

ListController::Predicate ListController::searchPredicate(const QStringList &keys,
                                                          const QString &text,
                                                          Qt::CaseSensitivity cs)
{
    QList<Properties::KeyId> ids;
    for (const QString &key : keys)
        ids.append(Properties::internKey(key));
    return
        [ids, matcher = std::make_shared<const QStringMatcher>(text, cs)](const RecordPtr &record) {
            const Properties &properties = record->properties();
            for (Properties::KeyId id : ids) {
                const Value *value = properties.find(id);
                // An absent key reads as the empty text, which contains only the empty text.
                const QStringView haystack = value ? value->textView() : QStringView();
                if (matcher->indexIn(haystack) >= 0)
                    return true;
            }
            return false;
        };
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

QList<RecordPtr> ListController::arrangeContent() const
{
    QList<RecordPtr> records;
    const qsizetype size = m_content.size();
    records.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        RecordPtr record = m_content.at(i);
        if (record && (!m_filter || m_filter(record)))
            records.append(std::move(record));
    }
    if (m_sortDescriptors.isEmpty() || records.size() < 2)
        return records;

    // The keys are read once per record, not once per comparison, into one flat table; texts
    // compared by the collator get its sort key once, which orders as the collator does.
    const qsizetype keyCount = m_sortDescriptors.size();
    const qsizetype count = records.size();
    const QCollator collator = makeCollator();
    std::vector<SortKey> keys;
    keys.reserve(size_t(count * keyCount));
    std::vector<std::optional<QCollatorSortKey>> collated(static_cast<size_t>(count * keyCount));
    QList<Properties::KeyId> ids;
    for (const SortDescriptor &d : m_sortDescriptors)
        ids.append(Properties::internKey(d.key));
    for (qsizetype row = 0; row < count; ++row) {
        const Properties &properties = records.at(row)->properties();
        for (qsizetype k = 0; k < keyCount; ++k) {
            const Value *value = properties.find(ids.at(k));
            const TextOrder order = m_sortDescriptors.at(k).textOrder;
            keys.push_back(sortKey(value ? *value : Value(), order));
            if (keys.back().rank == SortKey::Text && order == TextOrder::Localized)
                collated[size_t(row * keyCount + k)] = collator.sortKey(keys.back().text);
        }
    }
    std::vector<qsizetype> order(static_cast<size_t>(count));
    for (qsizetype row = 0; row < count; ++row)
        order[size_t(row)] = row;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        for (qsizetype k = 0; k < keyCount; ++k) {
            const size_t ia = size_t(a * keyCount + k);
            const size_t ib = size_t(b * keyCount + k);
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
    QList<RecordPtr> sorted;
    sorted.reserve(count);
    for (qsizetype row : order)
        sorted.append(std::move(records[row]));
    return sorted;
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

void ListController::applyArrangement(const QList<RecordPtr> &arranged, Cause cause)
{
    const QList<RecordPtr> selectedBefore = m_selectedObjects;
    ++m_syncDepth;
    bool sameRecords = arranged.size() == m_arranged.size();
    if (sameRecords) {
        // The same records (with the same repeats) in any order: equal once both are sorted.
        std::vector<const Record *> before;
        std::vector<const Record *> after;
        before.reserve(size_t(m_arranged.size()));
        after.reserve(size_t(arranged.size()));
        for (const RecordPtr &record : m_arranged)
            before.push_back(record.get());
        for (const RecordPtr &record : arranged)
            after.push_back(record.get());
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        sameRecords = before == after;
    }
    if (sameRecords) {
        replaceArrangedKeepingRows(arranged);
    } else {
        beginResetModel();
        m_arranged = arranged;
        endResetModel();
    }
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
    if (changed)
        Q_EMIT selectionChanged();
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

bool ListController::insertRecords(const QList<RecordPtr> &records, const IndexSet &indexes,
                                   bool select)
{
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
    for (const RecordPtr &record : removed) {
        const qsizetype position = m_content.indexOf(record);
        if (position >= 0)
            m_content.removeAt(position);
    }

    QList<RecordPtr> survivors;
    for (const RecordPtr &record : m_selectedObjects) {
        if (!removed.contains(record))
            survivors.append(record);
    }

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
    case Qt::DecorationRole:
        if (column.image) {
            const QImage image = column.image(*record);
            if (!image.isNull())
                return image;
        }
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
