#include "controls/qxtexturedslider.h"

#include "controls/controlgeometry.h"

#include <QPainter>
#include <QStyle>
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

QStyleOptionSlider QXTexturedSlider::drawnOption() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.rect.moveTopLeft(QPoint(0, 0));
    return option;
}

QRect QXTexturedSlider::fillRect() const
{
    const QStyleOptionSlider option = drawnOption();
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect knob =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    QStyleOptionSlider track;
    initStyleOption(&track);
    return ControlGeometry::sliderFillRect(groove.adjusted(1, 1, -1, -1), knob, option.orientation,
                                           option.upsideDown)
        .translated(track.rect.topLeft());
}

void QXTexturedSlider::paintEvent(QPaintEvent *)
{
    // Styles measure the fill from the widget's edge, not from the track's, so under an
    // indicator it ran past the knob by the margin. The track is drawn at the origin, empty, and
    // the fill drawn here up to the knob, which goes on top.
    QPainter painter(this);
    QStyleOptionSlider whole;
    initStyleOption(&whole);
    const QRect fill = fillRect();
    painter.translate(whole.rect.topLeft());
    const QStyleOptionSlider option = drawnOption();

    QStyleOptionSlider track = option;
    track.subControls = QStyle::SC_SliderGroove;
    track.activeSubControls = QStyle::SC_None;
    track.sliderPosition = track.sliderValue = track.minimum;
    style()->drawComplexControl(QStyle::CC_Slider, &track, &painter, this);
    painter.fillRect(fill.translated(-whole.rect.topLeft()),
                     option.palette.color(QPalette::Highlight));

    // The option as initialised names no parts: the knob (and the tick marks, when shown) are
    // asked for by name.
    QStyleOptionSlider knob = option;
    knob.subControls = QStyle::SC_SliderHandle;
    if (tickPosition() != QSlider::NoTicks)
        knob.subControls |= QStyle::SC_SliderTickmarks;
    style()->drawComplexControl(QStyle::CC_Slider, &knob, &painter, this);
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
