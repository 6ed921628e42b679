#include "controls/qxkeywindowbutton.h"

#include <QEvent>

QXKeyWindowButton::QXKeyWindowButton(QWidget *parent)
    : QXKeyWindowButton(QString(), parent)
{}

QXKeyWindowButton::QXKeyWindowButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    watchWindow();
}

void QXKeyWindowButton::watchWindow()
{
    QWidget *window = this->window();
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window != this)
        window->installEventFilter(this);
    setBlocked(false);
}

bool QXKeyWindowButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::WindowBlocked)
            setBlocked(true);
        else if (event->type() == QEvent::WindowUnblocked)
            setBlocked(false);
    }
    return QPushButton::eventFilter(watched, event);
}

bool QXKeyWindowButton::event(QEvent *event)
{
    // Moved into another window: that one's dialogs count now.
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    return QPushButton::event(event);
}

void QXKeyWindowButton::setBlocked(bool blocked)
{
    if (blocked == m_blocked)
        return;
    m_blocked = blocked;
    setEnabled(!blocked);
    update();
}

void QXKeyWindowButton::paintEvent(QPaintEvent *event)
{
    if (!m_blocked)
        QPushButton::paintEvent(event);
}
