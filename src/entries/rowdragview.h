#pragma once

#include <QObject>

class QAbstractItemView;
class RowDrag;

// Lets a view drag and drop rows through the RowDrag of its list controller (found at each drop,
// so the view may be made before the drag): the view offers copy and move, and at each drop
// tells the drag which row is under the pointer and whether the drop copies: a drag of the
// view's own rows moves them unless Ctrl or Alt is held when they are dropped; anything else
// copies.
class RowDragView : public QObject
{
    Q_OBJECT

public:
    static RowDragView *install(QAbstractItemView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit RowDragView(QAbstractItemView *view);
    RowDrag *drag() const;

    QAbstractItemView *m_view;
};
