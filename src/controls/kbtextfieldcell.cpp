/*
 * Paints a rounded background and focus ring itself, then lets QLineEdit draw text and cursor on
 * top.
 */
#include "controls/kbtextfieldcell.h"

#include "controls/roundedfield.h"

KBTextFieldCell::KBTextFieldCell(QWidget *parent)
    : QLineEdit(parent)
{
    // Without its own frame and with a transparent base, QLineEdit does not cover the rounded
    // shape painted beneath it.
    setFrame(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextMargins(4, 0, 4, 0);
}

void KBTextFieldCell::paintEvent(QPaintEvent *event)
{
    {
        // The block ends this painter before QLineEdit opens its own on the same widget; two
        // cannot be active at once.
        QPainter painter(this);
        const QRectF frame = rect();
        // Grey rounded field, then white inside half a point in: a half-point grey edge.
        RoundedField::paint(painter, frame, 4, QColor::fromRgbF(0.785f, 0.785f, 0.785f));
        RoundedField::paint(painter, frame.adjusted(0.5, 0.5, -0.5, -0.5), 3, Qt::white);
        if (hasFocus()) {
            RoundedField::paint(painter, frame, 4, Qt::transparent,
                                palette().color(QPalette::Highlight), 2.0);
        }
    }
    QLineEdit::paintEvent(event);
}
