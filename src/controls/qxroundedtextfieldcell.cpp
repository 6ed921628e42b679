#include "controls/qxroundedtextfieldcell.h"

#include "controls/roundedfield.h"

#include <QEvent>

QXRoundedTextFieldCell::QXRoundedTextFieldCell(QWidget *parent)
    : QLineEdit(parent)
{
    // The field is drawn here, rounded; the line edit draws only its text.
    setFrame(false);
    m_field = RoundedField::takeFieldColor(this, m_field);
    setTextMargins(4, 0, 4, 0);
}

void QXRoundedTextFieldCell::setBezeled(bool bezeled)
{
    m_bezeled = bezeled;
    update();
}

void QXRoundedTextFieldCell::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        RoundedField::paint(painter, rect(), 3, m_field,
                            QColor::fromRgbF(0.495f, 0.495f, 0.495f, 0.7f), m_bezeled ? 1.5 : 0);
    }
    QLineEdit::paintEvent(event);
}

void QXRoundedTextFieldCell::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        m_field = RoundedField::takeFieldColor(this, m_field);
}
