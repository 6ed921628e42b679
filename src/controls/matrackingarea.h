#pragma once

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QVariantMap>
#include <memory>

class QWidget;

// Tells an owner when the pointer enters, leaves or moves within a rectangle of a view, by
// polling the pointer ten times a second while any area is registered. The owner receives
// MATrackingArea::Event (types entered, exited, moved) through its event().
//
// An area is registered for a view with addTrackingArea() and leaves the registry when it is
// removed, deleted, or when its view or owner is destroyed; the poll never reaches a destroyed
// owner. Where the desktop hides the pointer outside the program's windows (Wayland), a view's
// areas count as left once the pointer has left the view's window.
class MATrackingArea : public QObject
{
    Q_OBJECT

public:
    enum Option : quint32 {
        MouseEnteredAndExited = 0x01,
        MouseMoved = 0x02,
        ActiveWhenFirstResponder = 0x10,
        ActiveInKeyWindow = 0x20,
        ActiveInActiveApp = 0x40,
        ActiveAlways = 0x80,
        AssumeInside = 0x100,
        InVisibleRect = 0x200,
        EnabledDuringMouseDrag = 0x400,
    };

    // What the owner receives: the pointer in the view's window, and the area's user info.
    class Event : public QEvent
    {
    public:
        Event(Type type, const QPoint &windowPos, const QVariantMap &userInfo)
            : QEvent(type)
            , m_windowPos(windowPos)
            , m_userInfo(userInfo)
        {}
        static Type entered();
        static Type exited();
        static Type moved();
        QPoint windowPos() const { return m_windowPos; }
        QVariantMap userInfo() const { return m_userInfo; }

    private:
        QPoint m_windowPos;
        QVariantMap m_userInfo;
    };

    // `rect` in the coordinates of the view it will be registered with; `owner` is not owned.
    MATrackingArea(const QRect &rect, quint32 options, QObject *owner,
                   const QVariantMap &userInfo = QVariantMap(), QObject *parent = nullptr);
    ~MATrackingArea() override;

    QRect rect() const { return m_rect; }
    // Takes effect at once: the pointer is checked without waiting for the next poll.
    void setRect(const QRect &rect);
    quint32 options() const { return m_options; }
    QObject *owner() const { return m_owner; }
    QVariantMap userInfo() const { return m_userInfo; }
    bool isInside() const { return m_inside; }
    QPoint lastMovedPoint() const { return m_lastMovedPoint; }

    // A new area with the same rectangle, options, owner and user info, not inside, unregistered.
    std::unique_ptr<MATrackingArea> clone() const;

    // Does nothing for a missing area or view, or for options without an event kind (0x01,
    // 0x02) or without an activity kind (0x10, 0x20, 0x40, 0x80).
    static void addTrackingArea(MATrackingArea *area, QWidget *view);
    static void removeTrackingArea(MATrackingArea *area, QWidget *view);
    // One poll of every registered area.
    static void checkMouseLocation();
    static QList<MATrackingArea *> trackingAreas(const QWidget *view);
    static bool isPolling();

private:
    friend class TrackingRegistry;

    QRect m_rect;
    quint32 m_options;
    QPointer<QObject> m_owner;
    QVariantMap m_userInfo;
    QPoint m_lastMovedPoint;
    bool m_inside = false;
};
