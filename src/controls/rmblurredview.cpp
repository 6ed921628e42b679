#include "controls/rmblurredview.h"

#include "controls/backdropfilter.h"

#include <QPainter>

#include <algorithm>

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
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        update();
        return;
    }
    const qreal scale = devicePixelRatioF();
    const double sigma = double(m_blurRadius) * scale;
    // A wide blur leaves nothing finer than a few pixels: what lies beneath is drawn smaller by a
    // fraction of the blur's width, blurred there and shown enlarged, smoothly. Over a whole
    // window that is the difference between a pause and none.
    const int shrink = std::clamp(int(sigma / 4), 1, 8);
    const qreal factor = scale / shrink;
    QImage picture(QSize(std::max(1, int(width() * factor)), std::max(1, int(height() * factor))),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(covered->palette().color(covered->backgroundRole()));
    // The parent draws what lies beneath, this view included: it draws nothing meanwhile, and
    // is not opaque meanwhile, or the parent would leave out what lies beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_grabbing = true;
    {
        QPainter painter(&picture);
        painter.scale(factor, factor);
        covered->render(&painter, QPoint(), QRegion(geometry()),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    m_grabbing = false;
    m_backdrop = BackdropFilter::filtered(picture, m_saturationFactor, sigma / shrink);
    m_backdrop.setDevicePixelRatio(factor);
    // The picture covers the whole view: what lies beneath need not be drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_backdrop.isNull());
    update();
}

void RMBlurredView::paintEvent(QPaintEvent *)
{
    if (m_grabbing)
        return;
    QPainter painter(this);
    if (!m_backdrop.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), m_backdrop);
    }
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
