#pragma once

#include "controls/roundedfield.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

// A field widget (a line edit, a date edit) drawn as a rounded field: the field colour of its
// palette is taken over and drawn here, rounded, with an outline while bezeled; the widget
// itself draws only its content.
template<class Field> class RoundedFieldWidget : public Field
{
public:
    struct Look
    {
        qreal radius;
        QColor outline;
        qreal outlineWidth;
        bool whiteWhenBezeled; // else the palette's field colour in both states
    };

    RoundedFieldWidget(const Look &look, QWidget *parent)
        : Field(parent)
        , m_look(look)
    {
        this->setFrame(false);
        m_field = RoundedField::takeFieldColor(this, m_field);
    }

    bool isBezeled() const { return m_bezeled; }
    void setBezeled(bool bezeled)
    {
        m_bezeled = bezeled;
        this->update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            const QColor fill = m_bezeled && m_look.whiteWhenBezeled ? QColor(Qt::white) : m_field;
            RoundedField::paint(painter, this->rect(), m_look.radius, fill, m_look.outline,
                                m_bezeled ? m_look.outlineWidth : 0);
        }
        Field::paintEvent(event);
    }

    void changeEvent(QEvent *event) override
    {
        Field::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            m_field = RoundedField::takeFieldColor(this, m_field);
    }

private:
    Look m_look;
    QColor m_field;
    bool m_bezeled = true;
};
