#include "controls/qxcustombuttonwindow.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWindow>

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
    // From here the window manager follows the pointer until the button is released.
    m_pressedAt.reset();
    if (windowHandle())
        windowHandle()->startSystemMove();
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
