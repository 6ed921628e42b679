#include "controls/matrackingviewsidebar.h"

#include "controls/matrackingarea.h"
#include "platform/settings.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

MATrackingViewSidebar::MATrackingViewSidebar(QWidget *parent)
    : QWidget(parent)
    , m_trackingArea(new MATrackingArea(rect(),
                                        MATrackingArea::MouseEnteredAndExited |
                                            MATrackingArea::ActiveAlways |
                                            MATrackingArea::EnabledDuringMouseDrag,
                                        this, QVariantMap(), this))
    , m_effect(new QGraphicsOpacityEffect(this))
    , m_fade(new QPropertyAnimation(m_effect, "opacity", this))
{
    m_effect->setOpacity(1.0);
    setGraphicsEffect(m_effect);
    m_fade->setDuration(175);
    MATrackingArea::addTrackingArea(m_trackingArea, this);
    // The preferences' switch acts at once on a sidebar that is open.
    connect(&Settings::shared(), &Settings::changed, this, [this](const QString &key) {
        if (key == alwaysShowProViewKey)
            setNeedsDisplay();
    });
}

MATrackingViewSidebar::~MATrackingViewSidebar()
{
    MATrackingArea::removeTrackingArea(m_trackingArea, this);
}

qreal MATrackingViewSidebar::alphaValue() const
{
    return m_effect->opacity();
}

void MATrackingViewSidebar::setAlphaValue(qreal alpha)
{
    m_fade->stop();
    m_effect->setOpacity(alpha);
}

void MATrackingViewSidebar::setNeedsDisplay()
{
    applyOpacityRule();
    update();
}

void MATrackingViewSidebar::applyOpacityRule()
{
    const Settings &settings = m_settings ? *m_settings : Settings::shared();
    if (settings.boolForKey(alwaysShowProViewKey)) {
        setAlphaValue(1.0);
        return;
    }
    // 1.1 rather than 1.0: the fade reaches full opacity a little before its end.
    const qreal target = m_inside ? 1.1 : 0.35;
    const bool fading = m_fade->state() == QAbstractAnimation::Running;
    if (fading && m_fade->endValue().toReal() == target)
        return; // already on its way
    if (!fading && qFuzzyCompare(m_effect->opacity(), qMin(target, 1.0)))
        return;
    m_fade->stop();
    m_fade->setStartValue(m_effect->opacity());
    m_fade->setEndValue(target);
    m_fade->start();
}

void MATrackingViewSidebar::mouseEntered()
{
    m_inside = true;
    setNeedsDisplay();
}

void MATrackingViewSidebar::mouseExited()
{
    m_inside = false;
    setNeedsDisplay();
}

bool MATrackingViewSidebar::event(QEvent *event)
{
    if (event->type() == MATrackingArea::Event::entered()) {
        mouseEntered();
        return true;
    }
    if (event->type() == MATrackingArea::Event::exited()) {
        mouseExited();
        return true;
    }
    return QWidget::event(event);
}

void MATrackingViewSidebar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The area follows the bounds; the pointer is checked against them at once.
    m_trackingArea->setRect(rect());
}

void MATrackingViewSidebar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyOpacityRule();
}
