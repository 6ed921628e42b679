/*
 * Paints an item in two passes: the style draws background and selection, then three lines of
 * text, read from the stored roles, go on top. The size hint reserves just the height that
 * painting uses, so the two must be changed together.
 */
#include "controls/qxsimpletableviewcell.h"

#include "controls/selectionemphasis.h"

#include <QApplication>
#include <QPainter>

QXSimpleTableViewCell::QXSimpleTableViewCell(QObject *parent, int titleRole, int sub1Role,
                                             int sub2Role)
    : QStyledItemDelegate(parent)
    , m_roles{titleRole, sub1Role, sub2Role}
{}

void QXSimpleTableViewCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // The selection and background as the style draws them, without the item's own text.
    QStyleOptionViewItem opt(option);
    // The option is not filled from the model by initStyleOption, which is why the style finds no
    // text to draw.
    opt.index = index;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const bool emphasized = isSelectionEmphasized(option);
    const QColor colors[3] = {QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3),
                              QColor::fromRgbF(0.5f, 0.5f, 0.5f),
                              QColor::fromRgbF(0.625f, 0.625f, 0.625f)};
    // The 2 taken off at top and bottom are the 4 added in sizeHint. With a font height of 15 the
    // lines start 2, 17 and 32 below the cell's top, and the hint is 49.
    const QRect area = option.rect.adjusted(4, 2, -4, -2);
    const int lineHeight = option.fontMetrics.height();
    // The view uses the same painter for other cells, so the font and pen set here must be undone
    // afterwards.
    painter->save();
    painter->setFont(option.font);
    for (int line = 0; line < 3; ++line) {
        const QRect rect(area.x(), area.y() + line * lineHeight, area.width(), lineHeight);
        // Measured with the option's metrics, which fit only because the painter was given the
        // option's font above.
        const QString text = option.fontMetrics.elidedText(
            index.data(m_roles[line]).toString(), Qt::ElideRight, rect.width());
        painter->setPen(emphasized ? QColor(Qt::white) : colors[line]);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter->restore();
}

QSize QXSimpleTableViewCell::sizeHint(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    // Only the width comes from the base class, which does not know the two subtitle roles.
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    return QSize(base.width(), 3 * option.fontMetrics.height() + 4);
}
