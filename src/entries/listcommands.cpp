/*
 * Creates records in a list controller and copies a fixed set of keys between entries and
 * templates. makeTemplate() and applyTemplate() walk the same key list in opposite directions, so
 * a key added to templateKeys() travels both ways. The caller supplies the time from which the
 * identifiers are made.
 */
#include "entries/listcommands.h"

#include "model/recordkeys.h"
#include "platform/listcontroller.h"

namespace ListCommands {

const QStringList &templateKeys()
{
    static const QStringList keys = {ItemKey::kind,          ItemKey::group, ItemKey::account,
                                     ItemKey::accountNumber, ItemKey::title, ItemKey::amount,
                                     ItemKey::taxBool,       ItemKey::taxTag};
    return keys;
}

// The resolution is one second: 1700000000 becomes "1700000000", and equal times give equal
// identifiers.
Value templateIdentifier(qint64 unixSeconds)
{
    return Value::text(QString::number(unixSeconds));
}

RecordPtr addRecord(ListController &controller, bool isTemplate, qint64 unixSeconds)
{
    const RecordPtr record = controller.newObject();
    // On failure the order and the selection stay as they were.
    if (!record || !controller.addObject(record))
        return nullptr;
    if (isTemplate)
        controller.setValue(record, ItemKey::UUID, templateIdentifier(unixSeconds));
    controller.rearrangeObjects();
    controller.setSelectedObjects({record});
    return record;
}

ItemPtr makeTemplate(ListController &templates, const Item &entry, qint64 unixSeconds)
{
    // The cast gives null when the controller makes records of another class; nothing is added
    // then.
    const auto templateItem = std::dynamic_pointer_cast<Item>(templates.newObject());
    if (!templateItem || !templates.addObject(templateItem))
        return nullptr;
    templateItem->setValue(ItemKey::UUID, templateIdentifier(unixSeconds));
    for (const QString &key : templateKeys())
        templateItem->setValue(key, entry.value(key));
    // Rearranged only after the keys are copied, so that the order can take the new values into
    // account.
    templates.rearrangeObjects();
    templates.setSelectedObjects({templateItem});
    return templateItem;
}

void applyTemplate(Item &entry, const Item &templateItem, const Thelist *period, const Year *year,
                   qint64 unixSeconds)
{
    // Without a period or a year the entry keeps the value it has.
    if (period)
        entry.setValue(ItemKey::parentTab, period->value(ThelistKey::title));
    if (year)
        entry.setValue(ItemKey::parentYear, year->value(YearKey::dateValue));
    entry.setValue(ItemKey::UUID, templateIdentifier(unixSeconds));
    for (const QString &key : templateKeys())
        entry.setValue(key, templateItem.value(key));
}

} // namespace ListCommands
