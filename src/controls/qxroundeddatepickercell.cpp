#include "controls/qxroundeddatepickercell.h"

#include "controls/roundedfield.h"

#include <QEvent>

QXRoundedDatePickerCell::QXRoundedDatePickerCell(QWidget *parent)
    : QDateEdit(parent)
{
    // The field is drawn here, rounded; the date edit draws its text and arrows.
    setFrame(false);
    m_field = RoundedField::takeFieldColor(this, m_field);
}

void QXRoundedDatePickerCell::setBezeled(bool bezeled)
{
    m_bezeled = bezeled;
    update();
}

void QXRoundedDatePickerCell::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        RoundedField::paint(painter, rect(), 3, m_bezeled ? QColor(Qt::white) : m_field,
                            QColor::fromRgbF(0.573f, 0.594f, 0.606f, 0.7f), m_bezeled ? 2.0 : 0);
    }
    QDateEdit::paintEvent(event);
}

void QXRoundedDatePickerCell::changeEvent(QEvent *event)
{
    QDateEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        m_field = RoundedField::takeFieldColor(this, m_field);
}
