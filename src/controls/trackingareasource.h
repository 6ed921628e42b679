#pragma once

#include <QPoint>
#include <Qt>

class QWidget;

// Where tracking areas learn the pointer's place, the mouse buttons, the application's state,
// the active window and the focus: the desktop by default; tests put their own in.
class TrackingAreaSource
{
public:
    virtual ~TrackingAreaSource() = default;

    virtual QPoint cursorPos() const;
    virtual Qt::MouseButtons mouseButtons() const;
    virtual Qt::ApplicationState applicationState() const;
    virtual QWidget *activeWindow() const;
    virtual QWidget *focusWidget() const;

    static TrackingAreaSource &current();
    // Not owned; nullptr brings the desktop back.
    static void setCurrent(TrackingAreaSource *source);
};
