#include "entries/rowdragview.h"

#include "entries/rowdrag.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QMimeData>

RowDragView *RowDragView::install(QAbstractItemView *view)
{
    return new RowDragView(view);
}

RowDragView::RowDragView(QAbstractItemView *view)
    : QObject(view)
    , m_view(view)
{
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    view->setDropIndicatorShown(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    // A move is carried out by the controller at the drop; the view must neither blank nor
    // remove the dragged cells afterwards.
    view->setDragDropOverwriteMode(false);
    view->setDefaultDropAction(Qt::MoveAction);
    // A drag carries one row, a deletion removes one record.
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->viewport()->installEventFilter(this);
}

RowDrag *RowDragView::drag() const
{
    const auto *controller = qobject_cast<const ListController *>(m_view->model());
    return controller ? dynamic_cast<RowDrag *>(controller->dragHandler()) : nullptr;
}

bool RowDragView::eventFilter(QObject *watched, QEvent *event)
{
    RowDrag *rowDrag = drag();
    if (watched != m_view->viewport() || !rowDrag)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    // The modifiers at this moment decide, whatever the cursor showed while hovering.
    const bool own = drop->mimeData() && drop->mimeData()->hasFormat(RowDrag::originType) &&
                     drop->mimeData()->hasFormat(RowDrag::movedRowsType(rowDrag->typeName())) &&
                     (drop->source() == m_view || drop->source() == nullptr);
    const bool copy =
        !own || (drop->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != Qt::NoModifier;
    drop->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    if (type == QEvent::Drop) {
        rowDrag->setPointedRow(m_view->indexAt(drop->position().toPoint()).row());
        // The controller moves the rows; a list view would otherwise try to move them itself,
        // and the dragging view would remove what it takes for moved away.
        rowDrag->setDropMoves(!copy);
        drop->setDropAction(Qt::CopyAction);
    }
    return false;
}
