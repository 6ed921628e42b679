#include "controls/tableviewimageview.h"

#include <QPainter>
#include <QPainterPath>

TableViewImageView::TableViewImageView(QWidget *parent)
    : QWidget(parent)
{}

void TableViewImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void TableViewImageView::paintEvent(QPaintEvent *)
{
    // Frame and clip follow the view's rectangle, not the part being redrawn: a partial repaint
    // must not draw a frame through the middle of the picture.
    const QRectF frame = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (frame.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(frame, 2, 2);
    painter.setPen(QPen(QColor::fromRgbF(0.975f, 0.975f, 0.975f), 1.0));
    painter.drawPath(path);
    painter.setClipPath(path);
    const QSizeF size = m_image.deviceIndependentSize();
    if (size.isEmpty())
        return;
    const QSizeF fitted =
        size.width() > frame.width() || size.height() > frame.height()
            ? size.scaled(frame.size(), Qt::KeepAspectRatio)
            : size;
    const QRectF target(frame.center().x() - fitted.width() / 2,
                        frame.center().y() - fitted.height() / 2, fitted.width(), fitted.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}
