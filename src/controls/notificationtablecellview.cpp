#include "controls/notificationtablecellview.h"

#include "controls/controlgeometry.h"
#include "foundation/templateimage.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QString kindKey = QStringLiteral("kind");

} // namespace

NotificationTableCellView::NotificationTableCellView(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
    // Read once and then followed: rows are drawn far more often than the setting changes.
    Settings &settings = Settings::shared();
    m_hideUgliness = settings.boolForKey(EntryRowStyle::hideUglinessKey);
    connect(&settings, &Settings::changed, this, [this](const QString &key) {
        if (key != EntryRowStyle::hideUglinessKey)
            return;
        m_hideUgliness = Settings::shared().boolForKey(key);
        if (m_view)
            m_view->viewport()->update();
    });
}

void NotificationTableCellView::setButtons(const QList<QXTableViewActionButton> &buttons)
{
    m_buttons = buttons;
    if (m_view)
        m_view->viewport()->update();
}

void NotificationTableCellView::setFirstCellBlanked(const QModelIndex &index, bool blanked)
{
    const QModelIndex first = index.siblingAtColumn(0);
    if (!first.isValid())
        return;
    if (blanked)
        m_blanked.insert(first);
    else
        m_blanked.remove(first);
    if (m_view)
        m_view->update(first);
}

bool NotificationTableCellView::isFirstCellBlanked(const QModelIndex &index) const
{
    return !m_blanked.isEmpty() && m_blanked.contains(index.siblingAtColumn(0));
}

void NotificationTableCellView::action1(const QModelIndex &index) const
{
    QXTableViewActionButton(1).mouseDown(m_view, index);
}

void NotificationTableCellView::action2(const QModelIndex &index) const
{
    QXTableViewActionButton(2).mouseDown(m_view, index);
}

bool NotificationTableCellView::isEmphasized(const QStyleOptionViewItem &option) const
{
    return (option.state & QStyle::State_Selected) && (option.state & QStyle::State_Active) &&
           m_view && m_view->hasFocus();
}

EntryRowStyle::Field NotificationTableCellView::fieldOf(const QModelIndex &index) const
{
    const auto *controller = qobject_cast<const ListController *>(index.model());
    if (!controller)
        return EntryRowStyle::Field::None;
    const QList<ListController::Column> &columns = controller->columns();
    return index.column() < columns.size()
               ? EntryRowStyle::fieldForKey(columns.at(index.column()).key)
               : EntryRowStyle::Field::None;
}

void NotificationTableCellView::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const RecordPtr entry = index.data(ListController::RecordRole).value<RecordPtr>();
    const bool selected = option.state & QStyle::State_Selected;
    // A selected row shows the selection highlight alone.
    if (entry && !selected) {
        const QColor tint = EntryRowStyle::tint(entry->value(kindKey), m_hideUgliness);
        if (tint.alpha() > 0)
            painter->fillRect(option.rect, tint);
    }

    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const bool emphasized = isEmphasized(option);
    const QColor text = EntryRowStyle::textColor(fieldOf(index), emphasized);
    if (text.isValid()) {
        opt.palette.setColor(QPalette::Text, text);
        opt.palette.setColor(QPalette::HighlightedText, text);
    }
    const bool buttonCell = index.column() == 0 && !m_buttons.isEmpty();
    if (buttonCell) {
        // The buttons stand in for the cell's own content.
        opt.text.clear();
        opt.icon = QIcon();
        opt.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    }
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    if (buttonCell && entry && !isFirstCellBlanked(index))
        paintButtons(painter, option, *entry, emphasized);
}

void NotificationTableCellView::paintButtons(QPainter *painter, const QStyleOptionViewItem &option,
                                             const Record &entry, bool emphasized) const
{
    const QList<QRect> rects = ControlGeometry::rowButtonRects(option.rect, int(m_buttons.size()));
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QXTableViewActionButton &button = m_buttons.at(i);
        const QImage image = button.image(entry);
        if (image.isNull())
            continue;
        if (button.isTemplateImage())
            TemplateImage::drawAsTemplateInRect(image, *painter, rects.at(i), emphasized, true);
        else
            painter->drawImage(QRectF(rects.at(i)), image);
    }
    painter->restore();
}

bool NotificationTableCellView::editorEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option,
                                            const QModelIndex &index)
{
    const bool mouse = event->type() == QEvent::MouseButtonPress ||
                       event->type() == QEvent::MouseButtonRelease ||
                       event->type() == QEvent::MouseButtonDblClick;
    if (mouse && index.column() == 0 && !isFirstCellBlanked(index)) {
        const auto *mouseEvent = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouseEvent->position().toPoint();
        const QList<QRect> rects =
            ControlGeometry::rowButtonRects(option.rect, int(m_buttons.size()));
        for (qsizetype i = 0; i < rects.size(); ++i) {
            if (!rects.at(i).contains(pos))
                continue;
            if (event->type() == QEvent::MouseButtonPress &&
                mouseEvent->button() == Qt::LeftButton)
                m_buttons.at(i).mouseDown(m_view, index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
