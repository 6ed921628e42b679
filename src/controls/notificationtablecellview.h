#pragma once

#include "controls/entryrowstyle.h"
#include "controls/qxtableviewactionbutton.h"

#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QSet>
#include <QStyledItemDelegate>

class QAbstractItemView;

// Draws the rows of an entries table (a ListController of entries): an unselected row is tinted
// by its entry's kind unless the kind colouring is off (`hideUgliness`); each column's text takes
// the colour of its field (white on the selection of the focused table); the first column holds
// the row's buttons (info and attachment, or whatever `setButtons` gives).
class NotificationTableCellView : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Draws for `view`, which it also repaints when the colouring setting changes.
    explicit NotificationTableCellView(QAbstractItemView *view);

    QList<QXTableViewActionButton> buttons() const { return m_buttons; }
    void setButtons(const QList<QXTableViewActionButton> &buttons);

    // Blanks the first cell of a row (its buttons), for the blink that shows where a file went.
    void setFirstCellBlanked(const QModelIndex &index, bool blanked);
    bool isFirstCellBlanked(const QModelIndex &index) const;

    // The info and attachment actions of the row of `index`: select it, post 0.1 s later.
    void action1(const QModelIndex &index) const;
    void action2(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    EntryRowStyle::Field fieldOf(const QModelIndex &index) const;
    // The palette a cell is drawn with: its field's text colour; on the selection of a table
    // without focus a light highlight, so that the field colours stay readable over it.
    QPalette cellPalette(const QPalette &palette, const QColor &text, bool quietSelection) const;
    void paintButtons(QPainter *painter, const QStyleOptionViewItem &option, const Record &entry,
                      bool emphasized) const;
    // The button's image as drawn into a square of `side` points, made once and kept.
    QImage buttonImage(const QImage &image, int side, qreal scale, bool asTemplate,
                       bool emphasized) const;

    QAbstractItemView *m_view;
    QList<QXTableViewActionButton> m_buttons;
    QSet<QPersistentModelIndex> m_blanked;
    struct ButtonImageKey
    {
        qint64 image;
        int side;
        qreal scale;
        bool asTemplate;
        bool emphasized;
        bool operator==(const ButtonImageKey &) const = default;
        friend size_t qHash(const ButtonImageKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.image, key.side, key.scale, key.asTemplate, key.emphasized);
        }
    };
    mutable QHash<ButtonImageKey, QImage> m_buttonImages;
    // The field of each column of the model last drawn, until its columns change.
    mutable const QAbstractItemModel *m_fieldsModel = nullptr;
    mutable QList<EntryRowStyle::Field> m_fields;
    mutable QMetaObject::Connection m_fieldsReset;
    // The cell palettes derived from the view's palette: setting colours on a copy for every
    // cell would copy the whole palette every time.
    struct PaletteKey
    {
        qint64 palette;
        QRgb text;
        bool quietSelection;
        bool operator==(const PaletteKey &) const = default;
        friend size_t qHash(const PaletteKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.palette, key.text, key.quietSelection);
        }
    };
    mutable QHash<PaletteKey, QPalette> m_palettes;
    bool m_hideUgliness = false;
};
