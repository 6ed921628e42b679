/*
 * Paints the cells of an entries table and answers presses on the buttons in its first column.
 * paint() lays down the tint of the entry's kind, lets the style draw the cell over it with a
 * palette from cellPalette(), then puts the button images on top. editorEvent() tests the pointer
 * against rectangles from the same ControlGeometry::rowButtonRects call, so the places drawn and
 * the places pressed agree. A blanked first cell neither shows its buttons nor reacts to them. The
 * const drawing path fills mutable caches of column fields, palettes and scaled images as cells
 * are first drawn.
 */
#include "controls/notificationtablecellview.h"

#include "controls/controlgeometry.h"
#include "controls/pixelline.h"
#include "controls/selectionemphasis.h"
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
    // The cached button images stay: their keys come from the picture and how it is drawn, not
    // from a button's place in the list.
    m_buttons = buttons;
    if (m_view)
        m_view->viewport()->update();
}

void NotificationTableCellView::setFirstCellBlanked(const QModelIndex &index, bool blanked)
{
    // Any column of the row will do: marks are kept under column 0, where isFirstCellBlanked()
    // looks them up. An invalid index has no sibling and ends here.
    const QModelIndex first = index.siblingAtColumn(0);
    if (!first.isValid())
        return;
    // Stored as a persistent index, so the mark follows its row when others are inserted or
    // removed above it.
    if (blanked)
        m_blanked.insert(first);
    else
        m_blanked.remove(first);
    if (m_view)
        m_view->update(first);
}

bool NotificationTableCellView::isFirstCellBlanked(const QModelIndex &index) const
{
    // The empty test spares the lookup in the usual case, as this is asked for each button cell
    // painted.
    return !m_blanked.isEmpty() && m_blanked.contains(index.siblingAtColumn(0));
}

void NotificationTableCellView::action1(const QModelIndex &index) const
{
    // Goes through the same mouseDown() as a press on a button, whatever buttons setButtons() has
    // given.
    QXTableViewActionButton(1).mouseDown(m_view, index);
}

void NotificationTableCellView::action2(const QModelIndex &index) const
{
    QXTableViewActionButton(2).mouseDown(m_view, index);
}

EntryRowStyle::Field NotificationTableCellView::fieldOf(const QModelIndex &index) const
{
    const QAbstractItemModel *model = index.model();
    if (model != m_fieldsModel) {
        // The previous model's connection goes first; otherwise its later reset would discard the
        // fields read from the new one.
        disconnect(m_fieldsReset);
        m_fieldsModel = model;
        m_fields.clear();
        if (const auto *controller = qobject_cast<const ListController *>(model)) {
            for (const ListController::Column &column : controller->columns())
                m_fields.append(EntryRowStyle::fieldForKey(column.key));
            // New columns come with a reset of the model.
            m_fieldsReset = connect(controller, &QAbstractItemModel::modelReset, this,
                                    [this] { m_fieldsModel = nullptr; });
        }
    }
    // A model that is not a ListController leaves the list empty, so its columns all get None.
    return index.column() < m_fields.size() ? m_fields.at(index.column())
                                            : EntryRowStyle::Field::None;
}

QPalette NotificationTableCellView::cellPalette(const QPalette &palette, const QColor &text,
                                               bool quietSelection) const
{
    const PaletteKey key{palette.cacheKey(), text.isValid() ? text.rgba() : 0, quietSelection};
    auto found = m_palettes.find(key);
    if (found == m_palettes.end()) {
        QPalette changed = palette;
        if (text.isValid()) {
            // Styles take a selected cell's text from HighlightedText and other text from Text;
            // setting both keeps the field's colour in either state.
            changed.setColor(QPalette::Text, text);
            changed.setColor(QPalette::HighlightedText, text);
        }
        if (quietSelection) {
            const QColor highlight = palette.color(QPalette::Highlight);
            const QColor base = palette.color(QPalette::Base);
            // Three parts highlight to seven parts base: a channel of 0 over a base of 255 gives
            // 1785 / 10 = 178.
            const auto mix = [](int a, int b) { return (3 * a + 7 * b) / 10; };
            changed.setColor(QPalette::Highlight,
                             QColor(mix(highlight.red(), base.red()),
                                    mix(highlight.green(), base.green()),
                                    mix(highlight.blue(), base.blue())));
        }
        found = m_palettes.insert(key, changed);
    }
    return *found;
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
    const bool emphasized = isSelectionEmphasized(option);
    // In the first cell the buttons stand in for the cell's own content: only the selection
    // is drawn beneath them.
    const bool buttonCell = index.column() == 0 && !m_buttons.isEmpty();
    // Stays invalid for a button cell, whose palette is then replaced only for a quiet selection.
    QColor text;
    if (buttonCell) {
        opt.index = index;
    } else {
        initStyleOption(&opt, index);
        text = EntryRowStyle::textColor(fieldOf(index), emphasized);
    }
    const bool quietSelection = selected && !emphasized;
    if (text.isValid() || quietSelection)
        opt.palette = cellPalette(option.palette, text, quietSelection);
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
    const qreal scale = PixelLine::deviceScale(*painter);
    // Relies on rowButtonRects() giving no more rectangles than there are buttons.
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QXTableViewActionButton &button = m_buttons.at(i);
        const QImage image = button.image(entry);
        // The rectangles were laid out for the whole list, so a button without a picture leaves a
        // gap and the others keep their places.
        if (image.isNull())
            continue;
        const QRect rect = rects.at(i);
        painter->drawImage(rect.topLeft(), buttonImage(image, rect.width(), scale,
                                                       button.isTemplateImage(), emphasized));
    }
}

// The key counts emphasis only for templates: a plain picture looks the same either way and needs
// one entry, not two.
QImage NotificationTableCellView::buttonImage(const QImage &image, int side, qreal scale,
                                              bool asTemplate, bool emphasized) const
{
    // Every row shows one of a handful of pictures; scaling and etching them once keeps a
    // repaint of a long table as cheap as one of plain texts.
    const ButtonImageKey key{image.cacheKey(), side, scale, asTemplate, asTemplate && emphasized};
    const auto found = m_buttonImages.constFind(key);
    if (found != m_buttonImages.constEnd())
        return *found;
    // One point taller: a template's light edge lies below its shape.
    const QSize pixels = (QSizeF(side, side + 1) * scale).toSize();
    // With a side of 16 and a scale of 2 this is 32 by 34 pixels. The device pixel ratio lets the
    // painter below work in points.
    QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels, and the extra row may not be painted at all.
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, side, side);
    if (asTemplate)
        TemplateImage::drawAsTemplateInRect(image, painter, square, emphasized, true);
    else
        painter.drawImage(square, image);
    // Ended before the image is copied: copying a QImage that is still being painted on duplicates
    // its pixels instead of sharing them.
    painter.end();
    m_buttonImages.insert(key, drawn);
    return drawn;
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
            // Only a left press acts. Releases and double clicks on a button are consumed as well,
            // so a double click (press, release, double click, release) runs the action once and
            // the base class sees none of it.
            if (event->type() == QEvent::MouseButtonPress &&
                mouseEvent->button() == Qt::LeftButton)
                m_buttons.at(i).mouseDown(m_view, index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
