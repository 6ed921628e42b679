/*
 * Lets periods be reordered by dragging and takes an entry dropped on a period. Such a drop passes
 * from canDropOther through dropOther, which unpacks the records, to addDroppedItem, which selects
 * the period and adds the entry through the entries' controller. The selection has to come before
 * the adding, since the period to check and fill is read from it.
 */
#include "entries/arraycontrollertab.h"

#include "entries/arraycontrolleritem.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "platform/alerts.h"
#include "platform/settings.h"

#include <QMimeData>

ArrayControllerTab::ArrayControllerTab(ListController &periods, ListController &items,
                                       Settings &settings, QObject *parent)
    : RowDrag(periods, typeName, parent)
    , m_items(items)
    , m_settings(settings)
{}

RowDrag::Target ArrayControllerTab::targetFor(bool ownRows) const
{
    // Periods move between periods; anything else is dropped on a period.
    return ownRows ? Target::AboveRow : Target::OnRow;
}

bool ArrayControllerTab::canDropOther(const QMimeData *data) const
{
    // Rows from another process are turned down even when their format matches.
    return fromThisProcess(data) && data->hasFormat(copiedRowsType(ArrayControllerItem::typeName));
}

bool ArrayControllerTab::dropOther(const QMimeData *data, qsizetype row)
{
    const std::optional<QList<RecordPtr>> entries =
        copiedRecords(data, ArrayControllerItem::typeName, Item::staticClassName());
    // One entry at a time, onto a period row.
    if (!entries || entries->size() != 1 || row < 0)
        return false;
    // The cast checks nothing at run time; it relies on copiedRecords having been asked for Item's
    // class name.
    return addDroppedItem(std::static_pointer_cast<Item>(entries->first()), row);
}

bool ArrayControllerTab::addDroppedItem(const ItemPtr &entry, qsizetype row)
{
    if (!entry || row < 0 || row >= controller().count())
        return false;
    // Shown until the flag is set, which happens before the title check, so a drop refused as a
    // duplicate uses up the notice too.
    if (!m_settings.boolForKey(firstDropKey)) {
        Alerts::current().run(
            "Hinweis!",
            "Dies ist das erste mal, dass du einen bestehenden Posten einer anderen Abrechnung "
            "hinzufügst. Dazu musst du wissen, dass der 'Original-Posten' bewusst nicht von "
            "Kolvar gelöscht wird. Dies vermeidet zum einen unnötige Fehler und ermöglicht es "
            "dir, nachträglich noch Posten allen Abrechnungen hinzuzufügen, die vielleicht das "
            "ganze Jahr über vergessen wurden. Dies bedeutet allerdings auch, dass du für das "
            "etwaige Löschen selber verantwortlich bist. Bitte denke gegebenenfalls immer daran. "
            "Desweiteren kann Kolvar nicht wissen, ob und wie ein verschobener Posten in ein "
            "etwaiges Kassenbuch gehört oder nicht. Dies obliegt also auch deiner Verantwortung.",
            {UiText(QStringLiteral("OK"))});
        m_settings.setBool(firstDropKey, true);
    }
    // The selection stays on this period even when the drop is refused further down.
    controller().setSelectionIndex(row);
    const auto period = std::dynamic_pointer_cast<Thelist>(controller().selectedObject());
    if (!period || !period->items())
        return false;
    // Every entry of the period counts, also those a search hides.
    const QString title = entry->text(ItemKey::title);
    // Titles are compared exactly, so "Miete" and "miete" may stand side by side, while two empty
    // titles collide. An entry dropped on a period that already holds it is refused by the same
    // test.
    for (const ItemPtr &existing : *period->items()) {
        if (existing && existing->text(ItemKey::title) == title) {
            Alerts::current().run("Fehler!", duplicateMessage, {UiText(QStringLiteral("OK"))});
            return false;
        }
    }
    // The entry added has to be seen: the entries' filter goes.
    m_items.setFilterPredicate({});
    if (!m_items.addObject(entry))
        return false;
    // Rearranged before selecting, so that the selection is made in the list's final order.
    m_items.rearrangeObjects();
    m_items.setSelectedObjects({entry});
    return true;
}
