#include "controls/qxtexturedslider.h"

#include "controls/controlgeometry.h"

#include <QStyleOptionSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

QXTexturedSlider::QXTexturedSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{}

void QXTexturedSlider::setIndicatorIndex(int index)
{
    setGeometry(ControlGeometry::texturedSliderFrame(geometry(), m_indicatorIndex, index));
    if (ControlGeometry::isSliderIndicatorStyle(index)) {
        // Without pictures for the styles the buttons are as large as no picture: empty.
        const int margin = ControlGeometry::sliderIndicatorMargin;
        m_minButton = makeButton(QRect(0, 0, 0, 0));
        connect(m_minButton, &QAbstractButton::clicked, this,
                &QXTexturedSlider::setSliderToMinimum);
        m_maxButton = makeButton(QRect(rect().right() + 1 - margin, 0, 0, 0));
        connect(m_maxButton, &QAbstractButton::clicked, this,
                &QXTexturedSlider::setSliderToMaximum);
    }
    m_indicatorIndex = index;
    update();
}

QAbstractButton *QXTexturedSlider::makeButton(const QRect &frame)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(frame);
    button->show();
    return button;
}

void QXTexturedSlider::setTrackHeight(int height)
{
    m_trackHeight = height;
    update();
}

void QXTexturedSlider::setSliderToMinimum()
{
    setValue(minimum());
    Q_EMIT actionTriggered(QAbstractSlider::SliderToMinimum);
}

void QXTexturedSlider::setSliderToMaximum()
{
    setValue(maximum());
    Q_EMIT actionTriggered(QAbstractSlider::SliderToMaximum);
}

void QXTexturedSlider::initStyleOption(QStyleOptionSlider *option) const
{
    QSlider::initStyleOption(option);
    option->rect = ControlGeometry::texturedSliderTrackRect(option->rect, m_indicatorIndex);
}

void QXTexturedSlider::wheelEvent(QWheelEvent *event)
{
    // Points where the device reports them (touchpads), else one point per wheel step.
    const QPointF delta = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta())
                                                        : QPointF(event->angleDelta()) / 120.0;
    const double length = orientation() == Qt::Vertical ? height() : width();
    const double next = ControlGeometry::sliderWheelValue(minimum(), maximum(), value(), length,
                                                          delta.y(), delta.x());
    setValue(int(std::lround(next)));
    // The action follows every wheel event, also when the value stayed.
    Q_EMIT actionTriggered(QAbstractSlider::SliderMove);
    event->accept();
}
