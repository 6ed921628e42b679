#include "controls/qxcustombuttonwindow.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWindow>

#ifdef KOLVAR_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

QXCustomButtonWindow::QXCustomButtonWindow(QWidget *parent)
    : QMainWindow(parent)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

void QXCustomButtonWindow::mousePressEvent(QMouseEvent *event)
{
    // A press that no control took lands on the background. The move waits for the pointer to
    // travel: handed to the window manager at once, a tap (press and release in one instant, as
    // touchpads send) leaves it in move mode after the release, and the window follows the
    // pointer to the next click.
    if (event->button() == Qt::LeftButton) {
        m_pressedAt = event->globalPosition();
        event->accept();
        return;
    }
    QMainWindow::mousePressEvent(event);
}

void QXCustomButtonWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressedAt) {
        QMainWindow::mouseMoveEvent(event);
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        m_pressedAt.reset();
        QMainWindow::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPointF travelled = event->globalPosition() - *m_pressedAt;
    if (travelled.manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
        return;
    m_pressedAt.reset();
    // From here the window manager follows the pointer until the button is released: only
    // while it is still down. This motion may have been queued behind the release (a flick on
    // a touchpad sends press, travel and release at once); a window manager that then waits for
    // a release would glue the window to the pointer.
    if (!leftButtonDownNow())
        return;
    if (windowHandle())
        windowHandle()->startSystemMove();
}

bool QXCustomButtonWindow::leftButtonDownNow() const
{
#ifdef KOLVAR_XCB
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (connection) {
        // The display server's word now, not the state the queued events tell of.
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_query_pointer_reply_t *pointer = xcb_query_pointer_reply(
            connection, xcb_query_pointer(connection, screen->root), nullptr);
        if (!pointer)
            return false;
        const bool down = pointer->mask & XCB_BUTTON_MASK_1;
        std::free(pointer);
        return down;
    }
#endif
    return QGuiApplication::mouseButtons() & Qt::LeftButton;
}

void QXCustomButtonWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressedAt && event->button() == Qt::LeftButton) {
        // A tap: nothing to do.
        m_pressedAt.reset();
        event->accept();
        return;
    }
    QMainWindow::mouseReleaseEvent(event);
}
