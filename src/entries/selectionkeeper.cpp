/*
 * Swallows mouse presses and double clicks on a view's viewport that could take away from its
 * list's selection, before the view handles them. Each keeper is a child of its view, so it goes
 * when the view is destroyed.
 */
#include "entries/selectionkeeper.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QMouseEvent>

SelectionKeeper *SelectionKeeper::install(QAbstractItemView *view)
{
    return new SelectionKeeper(view);
}

SelectionKeeper::SelectionKeeper(QAbstractItemView *view)
    : QObject(view)
    , m_view(view)
{
    view->viewport()->installEventFilter(this);
}

bool SelectionKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view->viewport())
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    const QItemSelectionModel *selection = m_view->selectionModel();
    // With no rows or nothing selected there is no selection to keep, so the click goes through.
    if (!m_view->model() || m_view->model()->rowCount(m_view->rootIndex()) == 0 || !selection ||
        !selection->hasSelection())
        return false;
    const auto *click = static_cast<QMouseEvent *>(event);
    const QModelIndex index = m_view->indexAt(click->position().toPoint());
    const bool emptySpace = !index.isValid();
    const bool toggleOff = index.isValid() && (click->modifiers() & Qt::ControlModifier) &&
                           selection->isSelected(index);
    if (!emptySpace && !toggleOff)
        return false;
    // The click still takes the keyboard focus, as any click into the list does.
    m_view->setFocus(Qt::MouseFocusReason);
    // True ends the event here, so the view never handles the click.
    return true;
}
