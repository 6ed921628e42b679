/*
 * Paints a switch from one animated look and turns mouse and key input into changes of its state.
 * Input, setters and enabling first change the flags, then call reloadLayer, which animates from
 * the look on screen to the one targetLook derives from those flags. Each animation step stores
 * its mixture in m_shown and asks for a repaint; paintEvent takes colours and knob position from
 * there, not from the flags. A resize skips the animation.
 */
#include "controls/itswitch.h"

#include "controls/controlgeometry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

const QColor defaultTintColor = QColor::fromRgbF(0.27f, 0.86f, 0.36f);
const QColor onFill = QColor::fromRgbF(0.294f, 0.98f, 0.431f);
const QColor offFill = QColor::fromRgbF(1.0f, 0.3f, 0.3f);
const QColor offBorder = QColor::fromRgbF(0, 0, 0, 0.2f);

// Progress above 1 goes past `to`, which is how the knob overshoots.
double mix(double from, double to, double progress)
{
    return from + (to - from) * progress;
}

// Past the end of an overshooting curve colours stay within their range.
QColor mix(const QColor &from, const QColor &to, double progress)
{
    const auto channel = [progress](float a, float b) {
        return std::clamp(float(mix(a, b, progress)), 0.0f, 1.0f);
    };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()),
                            channel(from.alphaF(), to.alphaF()));
}

} // namespace

ITSwitch::ITSwitch(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation.setDuration(350);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    // The animation runs from 0 to 1 with the easing already applied, so the value is the eased
    // progress and may exceed 1.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = interpolated(m_from, m_to, value.toDouble());
        update();
    });
    m_shown = targetLook();
}

void ITSwitch::setOn(bool on)
{
    if (on != m_on) {
        m_on = on;
        Q_EMIT isOnChanged(on);
    }
    // Runs even when the state is unchanged, after the slots of isOnChanged have returned.
    reloadLayer();
}

QColor ITSwitch::tintColor() const
{
    return m_tintColor.isValid() ? m_tintColor : defaultTintColor;
}

void ITSwitch::setTintColor(const QColor &color)
{
    m_tintColor = color;
    reloadLayer();
}

bool ITSwitch::showsOnLook() const
{
    // During a drag the look follows the half under the mouse, while m_on keeps the old state
    // until the button is released.
    return m_dragged ? m_towardsOn : m_on;
}

ITSwitch::Look ITSwitch::targetLook() const
{
    const bool on = showsOnLook();
    const QRectF knob = ControlGeometry::switchKnobRect(size(), on, m_active);
    Look look;
    look.knobX = knob.x();
    look.knobWidth = knob.width();
    look.fill = on ? onFill : offFill;
    look.border = on ? tintColor() : offBorder;
    look.opacity = isEnabled() ? 1.0 : 0.5;
    return look;
}

ITSwitch::Look ITSwitch::interpolated(const Look &from, const Look &to, double progress)
{
    Look look;
    look.knobX = mix(from.knobX, to.knobX, progress);
    look.knobWidth = mix(from.knobWidth, to.knobWidth, progress);
    look.fill = mix(from.fill, to.fill, progress);
    look.border = mix(from.border, to.border, progress);
    // Fading from 0.5 to 1 at progress 1.06 would give 1.03, beyond the range of an opacity.
    look.opacity = std::clamp(mix(from.opacity, to.opacity, progress), 0.0, 1.0);
    return look;
}

void ITSwitch::reloadLayer()
{
    m_animation.stop();
    // Starting from what is on screen, not from the last target, lets a change in mid-animation go
    // on without a jump.
    m_from = m_shown;
    m_to = targetLook();
    if (m_dragged) {
        // A drag moves with the common ease-in-ease-out.
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1, 1));
        m_animation.setEasingCurve(curve);
    } else {
        // Overshoots its end and settles back.
        QEasingCurve curve(QEasingCurve::BezierSpline);
        // Halfway along the curve, at about 41 % of the time, progress is 1.0625: a resting knob
        // going from x 1 to 15.5 in a switch 40 wide is then at about 16.4.
        curve.addCubicBezierSegment(QPointF(0.25, 1.5), QPointF(0.5, 1.0), QPointF(1, 1));
        m_animation.setEasingCurve(curve);
    }
    m_animation.start();
}

void ITSwitch::reloadLayerSize()
{
    // A further step of the running animation would overwrite m_shown with positions for the old
    // size.
    m_animation.stop();
    m_shown = targetLook();
    update();
}

void ITSwitch::paintEvent(QPaintEvent *)
{
    const double height = this->height();
    if (width() <= 2 || height <= 2)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_shown.opacity);

    // The pen is centred on the outline, so half a point of inset keeps the 1-point border wholly
    // within the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_shown.border, 1.0));
    painter.setBrush(m_shown.fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);

    const QRectF knob(m_shown.knobX, 1, m_shown.knobWidth, height - 2);
    if (knob.width() <= 0)
        return;
    const double radius = knob.height() / 2;
    painter.setPen(Qt::NoPen);
    // A soft shadow below the knob and a faint rim around it.
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.12f));
    painter.drawRoundedRect(knob.translated(0, 1.5), radius, radius);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.1f));
    painter.drawRoundedRect(knob.adjusted(-0.5, -0.5, 0.5, 0.5), radius + 0.5, radius + 0.5);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(knob, radius, radius);

    if (hasFocus()) {
        // The focus ring of the desktop's highlight colour around the track.
        painter.setOpacity(1.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2.0));
        const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

void ITSwitch::keyPressEvent(QKeyEvent *event)
{
    // Ignoring auto-repeat keeps a held Space from toggling again and again.
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // This always changes the state, so triggered needs no check as it does on a mouse release.
    setOn(!m_on);
    Q_EMIT triggered();
}

void ITSwitch::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void ITSwitch::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void ITSwitch::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_active = true;
    reloadLayer();
}

void ITSwitch::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_active)
        return;
    // One move while pressed makes the click a drag: released in the half that matches the current
    // state, it changes nothing.
    m_dragged = true;
    // The exact middle counts as on; the knob jumps between its ends.
    m_towardsOn = event->position().x() >= width() / 2.0;
    reloadLayer();
}

void ITSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_active || event->button() != Qt::LeftButton)
        return;
    // Cleared before setOn, so that the look it animates to already has the narrow knob.
    m_active = false;
    const bool on = m_dragged ? m_towardsOn : !m_on;
    const bool changed = on != m_on;
    setOn(on);
    if (changed)
        Q_EMIT triggered();
    // Cleared only after setOn, which still needs the drag's look and curve. The last reload then
    // follows m_on, whatever slots have set meanwhile, and settles with the overshooting curve.
    m_dragged = false;
    m_towardsOn = false;
    reloadLayer();
}

void ITSwitch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    reloadLayerSize();
}

void ITSwitch::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The change of opacity between 1 and 0.5 is animated like the others.
    if (event->type() == QEvent::EnabledChange)
        reloadLayer();
}
