/*
 * Writes the dragged rows of a list controller as drag data and, at the drop, either moves those
 * rows or inserts copies. mimeData() stores an origin mark, the row numbers and the archived
 * records side by side. drop() first settles whether the data is this object's own and whether it
 * moves: a move uses the numbers, another drop the records, and data without usable records goes
 * to the dropOther() hook. What setPointedRow() and setDropMoves() set must be there before
 * drop(), which uses it up. The functions at the end set up the drags of five lists.
 */
#include "entries/rowdrag.h"

#include "model/model.h"
#include "platform/alerts.h"
#include "platform/keyedarchive.h"

#include <QMimeData>
#include <QRandomGenerator>

namespace {

// Unknown to any other process: row data carrying it was written by a view of this one.
const QByteArray &processMark()
{
    // Made once, on first use, and constant until the process ends. The 16 bytes are filled as
    // four 32-bit numbers; in hex they become 32 characters, none of them a colon.
    static const QByteArray mark = [] {
        QByteArray bytes(16, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 4);
        return bytes.toHex();
    }();
    return mark;
}

// The address tells apart the drags alive in this process, the mark before the colon the
// processes.
QByteArray originOf(const RowDrag *drag)
{
    return processMark() + ':' + QByteArray::number(quintptr(drag), 16);
}

} // namespace

const QString RowDrag::originType = QStringLiteral("application/x-kolvar-row-origin");

RowDrag::RowDrag(ListController &controller, const QString &typeName, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_typeName(typeName)
{
    // The controller is held by reference and used again in the destructor, so it must outlive
    // this object.
    m_controller.setDragHandler(this);
}

RowDrag::~RowDrag()
{
    // Another handler may have been set since; it stays in place.
    if (m_controller.dragHandler() == this)
        m_controller.setDragHandler(nullptr);
}

QString RowDrag::movedRowsType(const QString &typeName)
{
    return QStringLiteral("application/x-kolvar-moved-rows-") + typeName;
}

QString RowDrag::copiedRowsType(const QString &typeName)
{
    return QStringLiteral("application/x-kolvar-copied-rows-") + typeName;
}

void RowDrag::setRemovalConfirmation(const QString &title, const QString &message)
{
    m_removalTitle = title;
    m_removalMessage = message;
}

bool RowDrag::remove()
{
    if (!m_controller.selectedObject())
        return false;
    // An empty title means no question. Cancelling also returns true: the action was handled, and
    // false is kept for "nothing selected", where the caller beeps.
    if (!m_removalTitle.isEmpty() &&
        Alerts::current().run(UiText(m_removalTitle), UiText(m_removalMessage),
                              {UiText("Löschen"), UiText("Abbrechen")}) != Alerts::FirstButton)
        return true;
    m_controller.remove();
    return true;
}

QStringList RowDrag::mimeTypes() const
{
    return {copiedRowsType(m_typeName), movedRowsType(m_typeName), originType};
}

// Rows outside the list are skipped, so numbers and records stay in step; null when no row is
// left. The caller owns the returned data.
QMimeData *RowDrag::mimeData(const ListController::IndexSet &rows) const
{
    ArchiveNode::Array numbers;
    QList<RecordPtr> records;
    for (qsizetype row : rows) {
        if (row < 0 || row >= m_controller.count())
            continue;
        numbers.append(ArchiveNode::fromValue(Value::fromInteger(row)));
        records.append(m_controller.arrangedObjects().at(row));
    }
    if (records.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(originType, originOf(this));
    data->setData(movedRowsType(m_typeName),
                  KeyedArchive::archive(ArchiveNode::fromArray(numbers)));
    data->setData(copiedRowsType(m_typeName),
                  KeyedArchive::archive(ArchiveNode::fromObjects(records)));
    return data;
}

bool RowDrag::fromThisProcess(const QMimeData *data)
{
    const QByteArray origin = data->data(originType);
    // The colon belongs to the comparison, so the whole mark has to match and not just its
    // beginning.
    return origin.startsWith(QByteArray(processMark() + ':'));
}

bool RowDrag::isOwnDrag(const QMimeData *data) const
{
    return data->data(originType) == originOf(this);
}

std::optional<ListController::IndexSet> RowDrag::movedRows(const QMimeData *data) const
{
    // The origin is not checked here: the numbers mean something only in the list that wrote them,
    // so drop() calls this only after isOwnDrag().
    const KeyedArchive::Result root = Model::unarchive(data->data(movedRowsType(m_typeName)));
    if (!root.ok() || root.value.type() != ArchiveNode::Type::Array)
        return std::nullopt;
    ListController::IndexSet rows;
    for (const ArchiveNode &element : root.value.array()) {
        const Value::Kind kind = element.value().kind();
        if (element.type() != ArchiveNode::Type::Value ||
            (kind != Value::Kind::Int && kind != Value::Kind::Integer))
            return std::nullopt;
        const qint64 row = element.value().integerValue();
        // Ascending, each once, all present: anything else was not written by this list.
        if (row < 0 || row >= m_controller.count() || (!rows.isEmpty() && row <= rows.last()))
            return std::nullopt;
        // In a list of six rows, 2 then 5 is accepted; 5 then 2, 2 twice, or a 6 rejects the whole
        // data, not just that number.
        rows.append(row);
    }
    if (rows.isEmpty())
        return std::nullopt;
    return rows;
}

std::optional<QList<RecordPtr>>
RowDrag::copiedRecords(const QMimeData *data, const QString &typeName, const QString &className)
{
    const QString type = copiedRowsType(typeName);
    // The origin is checked before anything is unarchived, so bytes from another process are not
    // decoded. Another list of this process passes, which lets rows be copied between lists with
    // the same type name.
    if (!data->hasFormat(type) || !fromThisProcess(data))
        return std::nullopt;
    const KeyedArchive::Result root = Model::unarchive(data->data(type));
    if (!root.ok())
        return std::nullopt;
    std::optional<QList<RecordPtr>> records = root.value.listOf<Record>();
    if (!records || records->isEmpty())
        return std::nullopt;
    for (const RecordPtr &record : *records) {
        // One record of another class rejects them all; no partial copy is made.
        if (record->className() != className)
            return std::nullopt;
    }
    return records;
}

RowDrag::Target RowDrag::targetFor(bool /*ownRows*/) const
{
    return Target::AboveRow;
}

bool RowDrag::canDropOther(const QMimeData * /*data*/) const
{
    return false;
}

bool RowDrag::dropOther(const QMimeData * /*data*/, qsizetype /*row*/)
{
    return false;
}

qsizetype RowDrag::targetRow(Target target, int row, const QModelIndex &parent,
                             int pointedRow) const
{
    const qsizetype count = m_controller.count();
    if (target == Target::OnRow) {
        // A drop beside the rows leaves -1 here, which becomes "no place" below.
        const qsizetype on = parent.isValid() ? parent.row() : pointedRow;
        return on >= 0 && on < count ? on : -1;
    }
    // Above the row dropped on; below the last row (or on an empty list) at the end.
    if (parent.isValid())
        return parent.row();
    // With four rows, -1 gives 4 (the end), 2 stays 2, and 7 is cut to 4.
    return row < 0 ? count : std::min<qsizetype>(row, count);
}

bool RowDrag::canDrop(const QMimeData *data, Qt::DropAction /*action*/, int /*row*/,
                      const QModelIndex & /*parent*/) const
{
    if (!fromThisProcess(data))
        return canDropOther(data);
    // Only the presence of the format is tested while hovering; the records' class is checked in
    // drop().
    return data->hasFormat(copiedRowsType(m_typeName)) || canDropOther(data);
}

bool RowDrag::drop(const QMimeData *data, Qt::DropAction action, int row, const QModelIndex &parent)
{
    // Both values are taken and reset before the first return, so a refused drop cannot pass its
    // row or its move on to the next one.
    const int pointed = m_pointedRow;
    // The view hands a move on as a copy action, so the action alone does not show it; m_dropMoves
    // does.
    const bool moves = action == Qt::MoveAction || m_dropMoves;
    m_pointedRow = -1;
    m_dropMoves = false;
    const bool own = isOwnDrag(data);
    const auto at = [&](Target target) {
        return targetRow(target, row, parent, pointed);
    };
    if (own && moves) {
        const qsizetype target = at(targetFor(true));
        const std::optional<ListController::IndexSet> rows = movedRows(data);
        // A failed move ends here. Going on to the copy below would duplicate the rows the user
        // wanted to move.
        if (target < 0 || !rows)
            return false;
        // The selection follows the rows to the indexes the move returns.
        m_controller.setSelectionIndexes(
            m_controller.moveObjectsInArrangedObjectsFromIndexes(*rows, target));
        return true;
    }
    // Reached by a copy within this list and by rows from another list with the same type name and
    // record class.
    if (const std::optional<QList<RecordPtr>> records =
            copiedRecords(data, m_typeName, m_controller.objectClassName())) {
        const qsizetype target = at(targetFor(own));
        if (target < 0)
            return false;
        ListController::IndexSet indexes;
        // Consecutive places, one per record: two records dropped at 3 get the indexes 3 and 4.
        for (qsizetype k = 0; k < records->size(); ++k)
            indexes.append(target + k);
        // When the insertion is refused, the selection stays as it was.
        if (!m_controller.insertObjects(*records, indexes))
            return false;
        m_controller.setSelectionIndexes(indexes);
        return true;
    }
    // The row may be -1 here, so an override of dropOther() has to cope with it.
    return dropOther(data, at(targetFor(false)));
}

namespace ListDrags {

// Without a confirmation set, remove() deletes a client at once; the same holds for years().
RowDrag *clients(ListController &controller, QObject *parent)
{
    return new RowDrag(controller, QStringLiteral("client"), parent);
}

RowDrag *years(ListController &controller, QObject *parent)
{
    return new RowDrag(controller, QStringLiteral("year"), parent);
}

RowDrag *accounts(ListController &controller, QObject *parent)
{
    auto *drag = new RowDrag(controller, QStringLiteral("account"), parent);
    drag->setRemovalConfirmation(
        QStringLiteral("Konto löschen"),
        QStringLiteral("Diese Aktion kann nicht rückgängig gemacht werden. In bereits bestehenden "
                       "Abrechnungen bleiben die jeweils zugeordneten Kostenstellen "
                       "selbstverständlich bestehen. Möchtest du wirklich die ausgewählte "
                       "Kostenstelle löschen?"));
    return drag;
}

RowDrag *groups(ListController &controller, QObject *parent)
{
    auto *drag = new RowDrag(controller, QStringLiteral("groups"), parent);
    drag->setRemovalConfirmation(
        QStringLiteral("Kategorie löschen"),
        QStringLiteral("Diese Aktion kann nicht rückgängig gemacht werden. In bereits bestehenden "
                       "Abrechnungen bleiben die jeweils zugeordneten Kategorien "
                       "selbstverständlich bestehen. Möchtest du wirklich die ausgewählte "
                       "Kategorie löschen?"));
    return drag;
}

RowDrag *templates(ListController &controller, QObject *parent)
{
    auto *drag = new RowDrag(controller, QStringLiteral("templates"), parent);
    drag->setRemovalConfirmation(QStringLiteral("Vorlage löschen"),
                                 QStringLiteral("Diese Aktion kann nicht rückgängig gemacht "
                                                "werden. Möchtest du wirklich die ausgewählte "
                                                "Vorlage löschen?"));
    return drag;
}

} // namespace ListDrags
