#pragma once

#include <QStyledItemDelegate>

// A table cell of three lines: a title and two subtitles, each from its own role of the model.
// Their greys turn white on the selection of the focused table.
class QXSimpleTableViewCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit QXSimpleTableViewCell(QObject *parent = nullptr, int titleRole = Qt::DisplayRole,
                                   int sub1Role = Qt::UserRole + 1,
                                   int sub2Role = Qt::UserRole + 2);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_roles[3];
};
