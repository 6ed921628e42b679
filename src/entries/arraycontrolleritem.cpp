/*
 * Carries out deleting, colouring, sorting and file drops for the entries table, all through the
 * list controller handed to RowDrag. A dropped file passes from canDropOther through dropOther to
 * attachFile, which makes the copy first and changes the entry only once that has worked. The
 * colouring switch and the title of its menu item both live in the settings, so the title has to
 * be written again whenever the switch changes; the constructor does this once at the start.
 */
#include "entries/arraycontrolleritem.h"

#include "attachments/attachmentstore.h"
#include "entries/entrysession.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "platform/alerts.h"
#include "platform/settings.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QMimeData>
#include <QUrl>

Q_LOGGING_CATEGORY(lcEntriesTable, "kolvar.entries.table")

namespace {

// The first local file of a drop; remote addresses are not taken.
QString localFile(const QMimeData *data)
{
    if (!data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    // A drop of several files is refused as a whole: two URLs give the empty string, which
    // canDropOther and dropOther both treat as nothing to take.
    return urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

} // namespace

ArrayControllerItem::ArrayControllerItem(ListController &items, ListController &periods,
                                         Settings &settings, QObject *parent)
    : RowDrag(items, typeName, parent)
    , m_periods(periods)
    , m_settings(settings)
{
    setUglyMenuTitle();
}

bool ArrayControllerItem::remove()
{
    // Without a selected period, or with a record of another type, this is null, and
    // removeSelected is called with that null.
    const auto period = std::dynamic_pointer_cast<Thelist>(m_periods.selectedObject());
    return EntryRules::removeSelected(controller(), period.get());
}

void ArrayControllerItem::changePastell()
{
    m_settings.setBool(hideUglinessKey, !m_settings.boolForKey(hideUglinessKey));
    didChangePastell();
}

void ArrayControllerItem::didChangePastell()
{
    controller().rearrangeObjects();
    controller().refresh();
    setUglyMenuTitle();
    Q_EMIT colouringChanged();
}

void ArrayControllerItem::setUglyMenuTitle()
{
    // A true setting means the colours are off, so the title then offers to switch them on.
    m_settings.setString(uglyMenuTitleKey, m_settings.boolForKey(hideUglinessKey)
                                               ? QStringLiteral("Posten einfärben")
                                               : QStringLiteral("Posten nicht einfärben"));
}

std::optional<ListController::SortDescriptor> ArrayControllerItem::sortDescriptor(int tag)
{
    switch (tag) {
    case 1:
        return ListController::SortDescriptor(ItemKey::title);
    case 2:
        return ListController::SortDescriptor(ItemKey::accountNumber);
    case 3:
        return ListController::SortDescriptor(ItemKey::date);
    case 4:
        return ListController::SortDescriptor(ItemKey::date, false);
    case 5:
        return ListController::SortDescriptor(ItemKey::misc1);
    case 6:
        return ListController::SortDescriptor(ItemKey::number);
    case 7:
        return ListController::SortDescriptor(ItemKey::finalAmountWith, false);
    default:
        return std::nullopt;
    }
}

bool ArrayControllerItem::setSortDescriptor(int tag)
{
    const std::optional<ListController::SortDescriptor> order = sortDescriptor(tag);
    if (!order)
        return false;
    // Stored only after the lookup succeeded, so sortTag() names the last order accepted here, or
    // 0 while none has been chosen.
    m_sortTag = tag;
    controller().setSortDescriptors({*order});
    return true;
}

RowDrag::Target ArrayControllerItem::targetFor(bool /*ownRows*/) const
{
    return Target::OnRow;
}

bool ArrayControllerItem::canDropOther(const QMimeData *data) const
{
    return !localFile(data).isEmpty();
}

bool ArrayControllerItem::dropOther(const QMimeData *data, qsizetype row)
{
    const QString path = localFile(data);
    // A file dropped beside the entries has no entry to belong to.
    if (path.isEmpty() || row < 0)
        return false;
    return attachFile(path, row, QDateTime::currentSecsSinceEpoch());
}

bool ArrayControllerItem::attachFile(const QString &path, qsizetype row, qint64 unixSeconds)
{
    if (row < 0 || row >= controller().count())
        return false;
    qCDebug(lcEntriesTable) << "url.path:" << path;
    const AttachmentStore store(m_settings);
    if (!store.checkFolder())
        return false;
    // The record itself is held from here on, because its row may change once the list is
    // rearranged.
    const RecordPtr entry = controller().arrangedObjects().at(row);
    const QString copy = store.copyOrAlert(
        path, AttachmentName::forEntry(entry->text(ItemKey::misc1), path, unixSeconds));
    // A failed copy was alerted; the entry keeps the file it had.
    if (copy.isEmpty())
        return false;
    controller().setValue(entry, ItemKey::filePath, Value::text(copy));
    controller().rearrangeObjects();
    // The row is looked up again instead of reusing `row`: in a list sorted by a changed value, an
    // entry dropped on at row 5 may now stand at row 2, and the signal has to name its present
    // place.
    Q_EMIT fileAttached(int(controller().indexOfArrangedObject(entry)));
    return true;
}
