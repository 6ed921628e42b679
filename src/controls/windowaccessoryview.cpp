#include "controls/windowaccessoryview.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>

namespace {

const char *const stripName = "titleBarStrip";

// The strip above the content of a window without menu bar: left views, a gap, right views.
QHBoxLayout *strip(QMainWindow *window)
{
    QWidget *existing = window->menuWidget();
    if (existing && existing->objectName() == QLatin1String(stripName))
        return static_cast<QHBoxLayout *>(existing->layout());
    auto *widget = new QWidget;
    widget->setObjectName(QLatin1String(stripName));
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addStretch(1);
    window->setMenuWidget(widget);
    return layout;
}

} // namespace

void WindowAccessoryView::addViewToTitleBar(QMainWindow *window, QWidget *view, double x)
{
    if (!window || !view)
        return;
    const bool right = x > window->width() / 2.0;
    if (auto *menuBar = qobject_cast<QMenuBar *>(window->menuWidget())) {
        menuBar->setCornerWidget(view, right ? Qt::TopRightCorner : Qt::TopLeftCorner);
        view->show();
        return;
    }
    QHBoxLayout *layout = strip(window);
    // The stretch divides the left views from the right ones.
    int gap = 0;
    while (gap < layout->count() && !layout->itemAt(gap)->spacerItem())
        ++gap;
    if (right)
        layout->addWidget(view);
    else
        layout->insertWidget(gap, view);
}
