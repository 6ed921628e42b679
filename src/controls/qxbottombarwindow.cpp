/*
 * Stacks a content widget above a bar of fixed height, with no margins or gaps between them; the
 * content's stretch factor gives it the remaining height.
 */
#include "controls/qxbottombarwindow.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// The bar: a light grey band with a dividing line along its top.
class BottomBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor::fromRgbF(0.93f, 0.93f, 0.93f));
        gradient.setColorAt(1, QColor::fromRgbF(0.86f, 0.86f, 0.86f));
        painter.fillRect(rect(), gradient);
        // Drawn after the gradient, which would otherwise cover it.
        painter.fillRect(QRect(0, 0, width(), 1), QColor::fromRgbF(0.7f, 0.7f, 0.7f));
    }
};

} // namespace

QXBottomBarWindow::QXBottomBarWindow(int barHeight, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_content(new QWidget)
    , m_bar(new BottomBar)
{
    // Both widgets were made without a parent; adding them to this window's layout makes the
    // window their owner.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_content, 1);
    m_bar->setFixedHeight(barHeight);
    layout->addWidget(m_bar);
}
