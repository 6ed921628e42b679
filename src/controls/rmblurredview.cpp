#include "controls/rmblurredview.h"

#include "controls/backdropfilter.h"

#include <QPainter>

RMBlurredView::RMBlurredView(QWidget *parent)
    : QWidget(parent)
{
    setTintColor(QColor::fromRgbF(1, 1, 1, 0.1f));
}

void RMBlurredView::setTintColor(const QColor &color)
{
    m_tintColor = color;
    if (color.isValid())
        m_shownTint = color;
    update();
}

void RMBlurredView::setSaturationFactor(float factor)
{
    m_saturationFactor = factor;
    resetFilters();
}

void RMBlurredView::setBlurRadius(float radius)
{
    m_blurRadius = radius;
    resetFilters();
}

void RMBlurredView::resetFilters()
{
    QWidget *covered = parentWidget();
    if (!covered || !isVisible() || width() <= 0 || height() <= 0) {
        m_backdrop = QImage();
        update();
        return;
    }
    // The parent draws what lies beneath, this view included: it draws nothing meanwhile.
    m_grabbing = true;
    const QPixmap beneath = covered->grab(geometry());
    m_grabbing = false;
    const qreal scale = beneath.devicePixelRatio();
    m_backdrop = BackdropFilter::filtered(beneath.toImage(), m_saturationFactor,
                                          double(m_blurRadius) * scale);
    m_backdrop.setDevicePixelRatio(scale);
    update();
}

void RMBlurredView::paintEvent(QPaintEvent *)
{
    if (m_grabbing)
        return;
    QPainter painter(this);
    if (!m_backdrop.isNull())
        painter.drawImage(QRectF(rect()), m_backdrop);
    painter.fillRect(rect(), m_shownTint);
}

void RMBlurredView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    resetFilters();
}

void RMBlurredView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resetFilters();
}
