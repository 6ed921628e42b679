/*
 * Chooses the record keys a search looks at by the class of the controller's objects, and sets or
 * removes the matching filter on that controller.
 */
#include "entries/searchfilter.h"

#include "model/account.h"
#include "model/group.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "platform/listcontroller.h"

QStringList SearchFilter::keysFor(const QString &className)
{
    if (className == Account::staticClassName())
        return {AccountKey::number, AccountKey::title};
    if (className == Group::staticClassName())
        return {GroupKey::title};
    if (className == Item::staticClassName())
        return {ItemKey::title, ItemKey::account, ItemKey::group};
    return {QStringLiteral("title")};
}

void SearchFilter::apply(ListController &controller, const QString &text)
{
    if (text.isEmpty()) {
        // An unfiltered list is not rearranged for nothing.
        if (controller.filterPredicate())
            controller.setFilterPredicate(nullptr);
        return;
    }
    // The new predicate replaces the previous one, so shortening the text brings records back
    // without clearing the filter first.
    controller.setFilterPredicate(
        ListController::searchPredicate(keysFor(controller.objectClassName()), text));
}
