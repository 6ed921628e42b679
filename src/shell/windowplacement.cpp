/*
 * Fits a window with its frame into a screen's available area, centres it there and, on request,
 * brings it to the front.
 */
#include "shell/windowplacement.h"

#include "shell/shellgeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

void centre(QWidget *window)
{
    // The parent may be a nested widget, hence the step to its top-level window; without a parent
    // the primary screen counts.
    const QWidget *main = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen *screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The frame the window manager adds; none is known before the window was shown once.
    const QSize decoration = window->frameGeometry().size() - window->geometry().size();
    const QRect frame = ShellGeometry::centredFrame(window->size() + decoration, available);
    // Back to the size without frame, which is what resize() expects.
    const QSize inner = frame.size() - decoration;
    if (inner != window->size())
        window->resize(inner.expandedTo(window->minimumSize()).boundedTo(inner));
    window->move(frame.topLeft());
}

void centreAndShow(QWidget *window)
{
    centre(window);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace WindowPlacement
