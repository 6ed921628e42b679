/*
 * Filters the rows of a source list by one trimmed search text; setting a different text makes the
 * proxy ask filterAcceptsRow() again, and an empty text keeps every row.
 */
#include "journal/entrysearchfilter.h"

#include "model/recordkeys.h"
#include "platform/listcontroller.h"

EntrySearchFilter::EntrySearchFilter(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void EntrySearchFilter::setSearchText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_searchText)
        return;
    m_searchText = trimmed;
    invalidateFilter();
}

bool EntrySearchFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_searchText.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const auto record = index.data(ListController::RecordRole).value<RecordPtr>();
    // Once a text is set, a row that carries no record is dropped, since there is nothing to
    // compare.
    if (!record)
        return false;
    for (const QString &key : {ItemKey::title, ItemKey::comment, ItemKey::number, ItemKey::misc1,
                               ItemKey::group, ItemKey::account, ItemKey::accountNumber}) {
        if (record->text(key).contains(m_searchText, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
