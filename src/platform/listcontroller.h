#pragma once

#include "platform/record.h"
#include "platform/recordlistref.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QImage>
#include <QItemSelectionModel>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QCollator;

// A list of records with an arrangement and a selection, shown by table and list views: the
// program's array controller.
//
// Content. The controller works on a live list (`RecordListRef`): a record's own child list
// (`client->theYears()`), or a list owned elsewhere (the delegate's clients). Adding through the
// controller adds to that very list. A new controller starts with an empty list of its own.
// A controller may follow another one's selection (`setContentFromParent`): its content is then
// the child list of the parent's first selected record, and no list while nothing is selected.
//
// Arrangement. `arrangedObjects()` is the content filtered by the filter predicate and sorted by
// the sort descriptors. It is computed when the content, the sort descriptors or the filter are
// set and by `rearrangeObjects()`. Changes made through the controller (add, insert, remove,
// move) edit the arrangement in place without sorting anew: an added record appears where it was
// put until the next rearrangement, and moved rows stay where they were dropped.
//
// Changes from outside. Every controller follows the changes announced through RecordEvents: a
// setter that gives the parent's selected record another child list (an import, a chart load)
// makes a following controller take that list; a list whose records were added, removed or
// moved (RecordEvents::listChanged, or another controller on the same list) is rearranged.
//
// Selection. Indexes are positions in the arranged objects. An empty selection reports
// `NotFound` (-1), which is also what the settings store for it. An index out of range given to
// `setSelectionIndex()` (NotFound included) empties the selection. Three switches, all on by
// default, shape how the selection follows changes:
//  - avoidsEmptySelection: when a change of content or arrangement takes the last selected
//    record away, another one is selected — after a removal the record that took the first
//    removed one's place (or the new last), after a rearrangement the first. New content
//    always starts with the first record selected. A selection emptied on purpose
//    (setSelectionIndexes({})) stays empty, also through later rearrangements.
//  - preservesSelection: a rearrangement or new content keeps the selected records selected
//    wherever they land; off, it drops the selection.
//  - selectsInsertedObjects: added or inserted records become the selection.
//
// Table model. Column i shows `properties[key]` of its `Column` through the column's formatter
// (the value's default text without one), or what its record-level text, colour and image
// functions make of the whole record; a bool column shows a check box. `RecordRole` gives
// the record, `ValueRole` the raw `Value`. Editing writes a new value of the column's kind under
// the key (the stored value is replaced, never changed in place). `selectionModel()` is kept in
// step with the controller's selection both ways; a view attached with
// `view->setModel(c); view->setSelectionModel(c->selectionModel());` (Binder::attachView)
// selects in the controller and shows its selection.
//
// Main thread only.
class ListController : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr qsizetype NotFound = -1;
    // Ascending indexes without duplicates.
    using IndexSet = QList<qsizetype>;
    using Predicate = std::function<bool(const RecordPtr &)>;
    using Factory = std::function<RecordPtr()>;
    using ChildList = std::function<RecordListRef(const RecordPtr &)>;
    // Gives the record an empty child list where it has none (a record decoded from an archive
    // written without that list).
    using ChildListMaker = std::function<void(const RecordPtr &)>;

    // Subtitle1Role and Subtitle2Role: the second and third line of a three-line cell.
    enum Role { RecordRole = Qt::UserRole, ValueRole, Subtitle1Role, Subtitle2Role };

    // Row drag and drop of the views on this controller, when a handler is set: the table model
    // hands the drag data and the drops to it. The handler outlives the controller's use of it.
    class DragHandler
    {
    public:
        virtual ~DragHandler() = default;
        virtual QStringList mimeTypes() const = 0;
        // The drag data of the rows (ascending arranged indexes).
        virtual QMimeData *mimeData(const IndexSet &rows) const = 0;
        // Whether a drop of `data` could be taken; `row` and `parent` as the view proposes them.
        virtual bool canDrop(const QMimeData *data, Qt::DropAction action, int row,
                             const QModelIndex &parent) const = 0;
        virtual bool drop(const QMimeData *data, Qt::DropAction action, int row,
                          const QModelIndex &parent) = 0;
    };

    // How texts compare when sorting.
    enum class TextOrder {
        // Localised and case-insensitive ("Äpfel" beside "apfel", before "Birne"); a text that
        // is a plain number ("12", "9.5") is sorted as that number among the numbers.
        Localized,
        // Character by character, case-sensitive ("RE-10" before "RE-9", "Z" before "a").
        Literal,
    };

    // One sort order: the values under `key`. Values compare by kind: absent first, then numbers
    // (numerically), texts, dates (by time), anything else; descending reverses all of it.
    struct SortDescriptor
    {
        SortDescriptor() = default;
        SortDescriptor(const QString &key, bool ascending = true,
                       TextOrder textOrder = TextOrder::Localized)
            : key(key)
            , ascending(ascending)
            , textOrder(textOrder)
        {}

        QString key;
        bool ascending = true;
        TextOrder textOrder = TextOrder::Localized;
    };

    struct Column
    {
        using Formatter = std::function<QString(const Value &)>;
        // Record-level views: what a column shows may depend on more than one key.
        using RecordText = std::function<QString(const Record &)>;
        using RecordColor = std::function<QColor(const Record &)>;
        using RecordImage = std::function<QImage(const Record &)>;

        Column() = default;
        Column(const QString &key, const QString &title, Value::Kind kind = Value::Kind::Text,
               Formatter formatter = Formatter(), bool editable = false)
            : key(key)
            , title(title)
            , kind(kind)
            , formatter(std::move(formatter))
            , editable(editable)
        {}

        QString key;
        QString title;
        Value::Kind kind = Value::Kind::Text; // the kind editing writes
        Formatter formatter;                  // display text; the value's default text if empty
        bool editable = false;
        RecordText text;   // display text from the whole record; takes precedence over formatter
        RecordColor color; // text colour (Qt::ForegroundRole); an invalid colour gives none
        RecordImage image; // Qt::DecorationRole; a null image gives none
        RecordColor background; // Qt::BackgroundRole; an invalid colour gives none
        RecordText subtitle1;   // Subtitle1Role
        RecordText subtitle2;   // Subtitle2Role
        Qt::Alignment alignment; // Qt::TextAlignmentRole; none leaves it to the view
    };

    explicit ListController(QObject *parent = nullptr);
    ~ListController() override;

    // --- Content -------------------------------------------------------------------------------
    RecordListRef content() const { return m_content; }
    // Sets the live list (a null handle: no content) and rearranges. Setting the list already
    // held changes nothing. Ends any following of a parent.
    void setContent(const RecordListRef &list);
    // Follows `parent`'s selection: the content becomes `child(first selected record)`, or no
    // list while the parent has no selection. Null `parent` ends the following with no list.
    // With `make`, the first record added while the parent's record has no such list makes the
    // list first; until then the record keeps exactly what it had.
    void setContentFromParent(ListController *parent, ChildList child, ChildListMaker make = {});
    // The same with a getter of the parent's record class:
    //   years->setContentFromParent(clients, &Client::theYears);
    template<class P, class T>
    void setContentFromParent(ListController *parent, const RecordList<T> &(P::*getter)() const)
    {
        setContentFromParent(parent, childGetter(getter));
    }
    // ... and with the list's setter, which makes a missing list on the first add:
    //   years->setContentFromParent(clients, &Client::theYears, &Client::setTheYears);
    template<class P, class T>
    void setContentFromParent(ListController *parent, const RecordList<T> &(P::*getter)() const,
                              void (P::*setter)(const RecordList<T> &))
    {
        setContentFromParent(parent, childGetter(getter), [setter](const RecordPtr &record) {
            if (auto typed = std::dynamic_pointer_cast<P>(record))
                ((*typed).*setter)(makeList<T>());
        });
    }
    ListController *parentController() const { return m_parent; }

    // --- New records ---------------------------------------------------------------------------
    template<class T> void setObjectClass()
    {
        setObjectFactory([] { return std::make_shared<T>(); }, T::staticClassName());
    }
    void setObjectFactory(Factory factory, const QString &className = QString());
    QString objectClassName() const { return m_className; }
    // A new record of the object class with its defaults, not yet in the list; null without a
    // factory.
    RecordPtr newObject() const;

    // --- Arrangement ---------------------------------------------------------------------------
    const QList<RecordPtr> &arrangedObjects() const { return m_arranged; }
    qsizetype count() const { return m_arranged.size(); }
    // Arranged index of the record (by identity), or NotFound.
    qsizetype indexOfArrangedObject(const RecordPtr &record) const;

    QList<SortDescriptor> sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(const QList<SortDescriptor> &descriptors);
    Predicate filterPredicate() const { return m_filter; }
    // The filter of a search field: the records whose text under any of `keys` contains `text`
    // (as QString::contains with `cs`). The keys and the text are prepared once, not per record.
    static Predicate searchPredicate(const QStringList &keys, const QString &text,
                                     Qt::CaseSensitivity cs = Qt::CaseInsensitive);
    // An empty function removes the filter.
    void setFilterPredicate(const Predicate &predicate);
    // Reads the content again (a following controller asks its parent's record for the list
    // anew), filters and sorts.
    void rearrangeObjects();

    // <0, 0, >0 as `a` sorts before, with or after `b` (ascending).
    static int compareValues(const Value &a, const Value &b, TextOrder order,
                             const QCollator *collator = nullptr);

    // --- Selection -----------------------------------------------------------------------------
    qsizetype selectionIndex() const;
    IndexSet selectionIndexes() const { return m_selection; }
    QList<RecordPtr> selectedObjects() const;
    RecordPtr selectedObject() const; // the first selected record, or null
    // Indexes out of range are dropped; the answer says whether all were taken.
    bool setSelectionIndex(qsizetype index);
    bool setSelectionIndexes(const IndexSet &indexes);
    bool setSelectedObjects(const QList<RecordPtr> &records);
    bool addSelectionIndexes(const IndexSet &indexes);
    bool removeSelectionIndexes(const IndexSet &indexes);

    bool canSelectNext() const;
    bool canSelectPrevious() const;
    // Moves a selection to the neighbouring row; at the last (first) row it stays.
    void selectNext();
    void selectPrevious();

    bool avoidsEmptySelection() const { return m_avoidsEmptySelection; }
    void setAvoidsEmptySelection(bool on) { m_avoidsEmptySelection = on; }
    bool preservesSelection() const { return m_preservesSelection; }
    void setPreservesSelection(bool on) { m_preservesSelection = on; }
    bool selectsInsertedObjects() const { return m_selectsInsertedObjects; }
    void setSelectsInsertedObjects(bool on) { m_selectsInsertedObjects = on; }

    QItemSelectionModel *selectionModel() const { return m_selectionModel; }

    // --- Changes -------------------------------------------------------------------------------
    bool canAdd() const { return canInsert() && bool(m_factory); }
    bool canInsert() const { return !m_content.isNull() || canMakeList(); }
    bool canRemove() const { return !m_selection.isEmpty(); }

    // Makes a new record and appends it; returns it, or null when there is no list or factory.
    RecordPtr add();
    // Appends to the end of the content and of the arrangement. False (nothing changed) when
    // there is no list or a record is not of the list's class.
    bool addObject(const RecordPtr &record);
    bool addObjects(const QList<RecordPtr> &records);
    // Inserts at an arranged index (0 ≤ index ≤ count()); in the content the record goes before
    // the record that held that arranged index, or to the end.
    bool insertObject(const RecordPtr &record, qsizetype index);
    // Inserts records[k] at indexes[k], in ascending order; each index counts the records
    // inserted before it, so {2, 3} puts two records one after the other from row 2 on.
    bool insertObjects(const QList<RecordPtr> &records, const IndexSet &indexes);
    // Removes the selected records.
    void remove();
    void removeObject(const RecordPtr &record);
    void removeObjects(const QList<RecordPtr> &records);
    void removeObjectsAtArrangedObjectIndexes(const IndexSet &indexes);
    // Moves the rows at `indexes` so that they stand, in their order, above the row that was at
    // `target` (count() for the end); returns their new indexes. The content list is reordered to
    // match. The selection stays on the same records; the caller decides what to select.
    IndexSet moveObjectsInArrangedObjectsFromIndexes(const IndexSet &indexes, qsizetype target);

    // Replaces the value under `key` and tells the views and bindings.
    void setValue(const RecordPtr &record, const QString &key, const Value &value);
    // Tells views and bindings that the record (all records when null) changed from outside.
    void refresh(const RecordPtr &record = RecordPtr());

    // --- Table model ---------------------------------------------------------------------------
    QList<Column> columns() const { return m_columns; }
    void setColumns(const QList<Column> &columns);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    DragHandler *dragHandler() const { return m_dragHandler; }
    void setDragHandler(DragHandler *handler) { m_dragHandler = handler; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

Q_SIGNALS:
    // The selected indexes or the selected records changed.
    void selectionChanged();
    // The same change, told just before selectionChanged: the lists under this one still hold
    // what they held. For work on the selected records themselves that may run meanwhile (a
    // period's figures, while the entries list sorts the period's entries).
    void selectionTaken();
    // Records were added, removed or moved, the list was replaced or rearranged.
    void contentChanged();
    // A record's value changed (`key` empty: any of its values, or any record when null).
    void objectChanged(const RecordPtr &record, const QString &key);

private:
    enum class Cause { Explicit, Rearranged, NewContent, Removed };
    void recordListReplaced(const Record *owner);
    void recordListContentsChanged(const void *list);
    // Tells the other controllers on the same list that its records changed.
    void notifyContentsChanged();

    // An arrangement before it is applied: the content's records, and the positions among them
    // of the arranged records, in arranged order.
    struct Arrangement
    {
        std::vector<Record *> content;
        std::vector<qint32> rows;
    };
    void setContentList(const RecordListRef &list);
    template<class P, class T> static ChildList childGetter(const RecordList<T> &(P::*getter)() const)
    {
        return [getter](const RecordPtr &record) -> RecordListRef {
            if (auto typed = std::dynamic_pointer_cast<P>(record))
                return ((*typed).*getter)();
            return RecordListRef();
        };
    }
    bool canMakeList() const;
    // Gives the parent's selected record the missing list and takes it as content.
    bool makeMissingList();
    void parentSelectionChanged();
    Arrangement arrangeContent() const;
    void sortRows(const std::vector<Record *> &content, std::vector<qint32> &rows) const;
    struct SortColumn;
    const SortColumn &sortColumn(const std::vector<Record *> &content, Properties::KeyId key,
                                 TextOrder order) const;
    void applyArrangement(Arrangement arrangement, Cause cause);
    // The arrangement was edited in place: its rows no longer follow a content snapshot.
    void forgetArrangedRows() { m_arrangedFrom.clear(), m_arrangedRows.clear(); }
    void replaceArrangedKeepingRows(const QList<RecordPtr> &arranged);
    qsizetype contentInsertPosition(qsizetype arrangedIndex) const;
    bool insertRecords(const QList<RecordPtr> &records, const IndexSet &indexes, bool select);
    void removeArranged(const IndexSet &indexes, const QList<RecordPtr> &outsideArrangement);
    void applySelection(IndexSet indexes, Cause cause, qsizetype anchor = 0,
                        bool updateModel = true);
    IndexSet indexesOf(const QList<RecordPtr> &records) const;
    static IndexSet normalized(IndexSet indexes);
    void pushSelectionToModel();
    void selectionModelChanged();
    void emitRowChanged(qsizetype row);

    RecordListRef m_content;
    QList<RecordPtr> m_arranged;
    // The content when the arrangement was last computed, and the position there of each
    // arranged record; empty when the arrangement was edited since. A rearrangement of the same
    // records then reorders the rows without looking each record up.
    std::vector<Record *> m_arrangedFrom;
    std::vector<qint32> m_arrangedRows;
    IndexSet m_selection;
    QList<RecordPtr> m_selectedObjects; // the records at m_selection, to notice changes

    QPointer<ListController> m_parent;
    ChildList m_childList;
    ChildListMaker m_makeList;
    QMetaObject::Connection m_parentConnection;

    Factory m_factory;
    QString m_className;
    QList<SortDescriptor> m_sortDescriptors;
    Predicate m_filter;
    QList<Column> m_columns;
    // The numeric sort keys of the content, kept while its records stay unchanged: sorting
    // again (another filter, the same column clicked back) reads no record.
    mutable std::unique_ptr<SortColumn> m_sortColumn;

    bool m_avoidsEmptySelection = true;
    bool m_preservesSelection = true;
    bool m_selectsInsertedObjects = true;

    QItemSelectionModel *m_selectionModel = nullptr;
    int m_syncDepth = 0;      // >0 while the controller itself changes the selection model
    bool m_notifying = false; // while telling the other controllers of its own change
    DragHandler *m_dragHandler = nullptr;
};
