#include "controls/matrackingviewsidebar.h"

#include "controls/matrackingarea.h"
#include "platform/settings.h"

#include <QChildEvent>
#include <QPainter>
#include <QPropertyAnimation>

// The dimming, laid over the children: it fades them toward the ground behind the side view.
// Drawn over them rather than through a graphics effect, a child that repaints itself (a list's
// selection, a field's cursor) is dimmed as well. The ground covers only part of what the
// opacity takes: at 0.35 a plain opacity leaves grey text on grey that is hard to read, while
// the lighter veil leaves the texts dark enough to read in a visibly faded side view.
class MATrackingViewSidebar::Veil : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)

public:
    explicit Veil(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity)
    {
        opacity = qBound<qreal>(0.0, opacity, 1.0);
        if (qFuzzyCompare(opacity, m_opacity))
            return;
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_opacity >= 1.0)
            return;
        const QWidget *sidebar = parentWidget();
        const QWidget *ground = sidebar->parentWidget() ? sidebar->parentWidget() : sidebar;
        QPainter painter(this);
        painter.setOpacity((1.0 - m_opacity) * groundShare);
        painter.fillRect(rect(), ground->palette().color(ground->backgroundRole()));
    }

private:
    static constexpr qreal groundShare = 0.6;
    qreal m_opacity = 1.0;
};

MATrackingViewSidebar::MATrackingViewSidebar(QWidget *parent)
    : QWidget(parent)
    , m_trackingArea(new MATrackingArea(rect(),
                                        MATrackingArea::MouseEnteredAndExited |
                                            MATrackingArea::ActiveAlways |
                                            MATrackingArea::EnabledDuringMouseDrag,
                                        this, QVariantMap(), this))
{
    m_veil = new Veil(this);
    m_veil->setGeometry(rect());
    m_fade = new QPropertyAnimation(m_veil, "opacity", this);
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
    return m_veil->opacity();
}

void MATrackingViewSidebar::setAlphaValue(qreal alpha)
{
    m_fade->stop();
    m_veil->setOpacity(alpha);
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
    if (!fading && qFuzzyCompare(m_veil->opacity(), qMin(target, 1.0)))
        return;
    m_fade->stop();
    m_fade->setStartValue(m_veil->opacity());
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

void MATrackingViewSidebar::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // Children come after the veil and would lie above it.
    if (m_veil && event->added() && event->child() != m_veil && event->child()->isWidgetType())
        m_veil->raise();
}

void MATrackingViewSidebar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_veil->setGeometry(rect());
    // The area follows the bounds; the pointer is checked against them at once.
    m_trackingArea->setRect(rect());
}

void MATrackingViewSidebar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyOpacityRule();
}

#include "matrackingviewsidebar.moc"
