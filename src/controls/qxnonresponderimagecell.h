#pragma once

#include <QStyledItemDelegate>

// The image of a table cell, drawn centred; clicks and drags on it end there: the cell is
// neither edited nor dragged from.
class QXNonResponderImageCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
