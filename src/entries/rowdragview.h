#pragma once

#include <QObject>

class QAbstractItemView;
class RowDrag;

// Lets a table view drag and drop rows through its controller's RowDrag: the view offers copy
// and move, and at each drop tells the drag which row is under the pointer and whether the drop
// copies: a drag of the view's own rows moves them unless Ctrl or Alt is held when they are
// dropped; anything else copies.
class RowDragView : public QObject
{
    Q_OBJECT

public:
    static RowDragView *install(QAbstractItemView *view, RowDrag *drag);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RowDragView(QAbstractItemView *view, RowDrag *drag);

    QAbstractItemView *m_view;
    RowDrag *m_drag;
};
