/*
 * Turns the window's blocked and unblocked events into one flag, which disables the button and
 * suppresses its painting until the window is free again.
 */
#include "controls/qxkeywindowbutton.h"

#include <QEvent>

QXKeyWindowButton::QXKeyWindowButton(QWidget *parent)
    : QXKeyWindowButton(QString(), parent)
{}

QXKeyWindowButton::QXKeyWindowButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{}

bool QXKeyWindowButton::event(QEvent *event)
{
    // A window passes its blocking by a modal dialog on to every widget in it.
    if (event->type() == QEvent::WindowBlocked)
        setBlocked(true);
    else if (event->type() == QEvent::WindowUnblocked)
        setBlocked(false);
    return QPushButton::event(event);
}

void QXKeyWindowButton::setBlocked(bool blocked)
{
    // A repeated event of the same kind stops here, so the enabled state is touched only on a real
    // change.
    if (blocked == m_blocked)
        return;
    m_blocked = blocked;
    setEnabled(!blocked);
    update();
}

void QXKeyWindowButton::paintEvent(QPaintEvent *event)
{
    // Drawing nothing, rather than hiding the widget, keeps the button's place in the layout, so
    // its neighbours do not move.
    if (!m_blocked)
        QPushButton::paintEvent(event);
}
