/*
 * Answers pointer, button, activation and focus queries from Qt's global state, through virtual
 * methods on whichever source is installed.
 */
#include "controls/trackingareasource.h"

#include <QApplication>
#include <QCursor>

namespace {

// Hands out the pointer by reference, so setCurrent can assign through it.
TrackingAreaSource *&installed()
{
    static TrackingAreaSource *source = nullptr;
    return source;
}

} // namespace

QPoint TrackingAreaSource::cursorPos() const
{
    return QCursor::pos();
}

Qt::MouseButtons TrackingAreaSource::mouseButtons() const
{
    return QGuiApplication::mouseButtons();
}

Qt::ApplicationState TrackingAreaSource::applicationState() const
{
    return QGuiApplication::applicationState();
}

QWidget *TrackingAreaSource::activeWindow() const
{
    return QApplication::activeWindow();
}

QWidget *TrackingAreaSource::focusWidget() const
{
    return QApplication::focusWidget();
}

TrackingAreaSource &TrackingAreaSource::current()
{
    static TrackingAreaSource desktop;
    TrackingAreaSource *source = installed();
    return source ? *source : desktop;
}

// The source must outlive its installation, since current() dereferences the stored pointer on
// each call.
void TrackingAreaSource::setCurrent(TrackingAreaSource *source)
{
    installed() = source;
}
