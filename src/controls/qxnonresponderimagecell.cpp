/*
 * Draws an item through the style with its text removed, and consumes its mouse events before the
 * view can start an edit or a drag from them. Painting and event handling share no state.
 */
#include "controls/qxnonresponderimagecell.h"

#include "controls/controlslog.h"

#include <QApplication>
#include <QEvent>

void QXNonResponderImageCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    // Loads the picture and the text from the model, so the text can be cleared only after this
    // call.
    initStyleOption(&opt, index);
    opt.text.clear();
    // Without this flag the style sets no room aside for a text, and the picture can be centred in
    // the whole cell.
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    opt.decorationAlignment = Qt::AlignCenter;
    opt.displayAlignment = Qt::AlignCenter;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

bool QXNonResponderImageCell::editorEvent(QEvent *event, QAbstractItemModel *,
                                          const QStyleOptionViewItem &, const QModelIndex &)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        qCDebug(lcControls) << "link mouse down";
        // True tells the view that the event has been dealt with here.
        return true;
    case QEvent::MouseButtonRelease:
        qCDebug(lcControls) << "link mouse up";
        return true;
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}
