#include "controls/windowgeometry.h"

#include "controls/popoverbackground.h"
#include "controls/windowplacement.h"
#include "platform/settings.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>

#ifdef KOLVAR_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace WindowGeometry {

namespace {

// Tells when the window it watches is hidden or closed, once it has been on screen.
class LeaveWatcher : public QObject
{
public:
    LeaveWatcher(QWidget *window, QObject *owner, std::function<void()> left)
        : QObject(owner)
        , m_window(window)
        , m_left(std::move(left))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show)
            m_shown = true;
        else if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && m_shown)
            m_left();
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_left;
    bool m_shown = false;
};

// The screen a window opens on when nothing says where: its parent's, else that of the window
// the user works in, so it does not open on another monitor.
const QScreen *homeScreen(const QWidget *window)
{
    const QWidget *parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (parent && parent->isVisible() && parent->screen())
        return parent->screen();
    const QWidget *active = QApplication::activeWindow();
    if (!active || active == window || !active->isVisible()) {
        active = nullptr;
        for (const QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget != window && widget->isVisible() &&
                qobject_cast<const QMainWindow *>(widget))
                active = widget;
        }
    }
    if (active && active->screen())
        return active->screen();
    if (parent && parent->screen())
        return parent->screen();
    return QGuiApplication::primaryScreen();
}

QList<QRect> screenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace

namespace {

// The frame the window manager puts around windows, as last seen on one: a window not shown yet
// is assumed to get the same. Nothing before the first window is framed.
QSize lastDecoration;

#ifdef KOLVAR_XCB
// The display server's connection and the window's own id there (none made for the asking);
// nothing off X11 or before the window has one.
struct XcbWindow
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t id = 0;
};

std::optional<XcbWindow> xcbWindow(const QWidget *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const WId id = window->internalWinId();
    if (!x11 || !x11->connection() || !id)
        return std::nullopt;
    return XcbWindow{x11->connection(), xcb_window_t(id)};
}
#endif

// What the window manager says its frame adds on each side of `window`, where it says so: under
// X11 the frame extents it sets on a window as it frames it. The toolkit works the frame out from
// the window tree instead, and gets it wrong while the window manager moves a window into its
// frame (the window still in the frame's corner); a place stored from that came back a title bar
// lower.
std::optional<QMargins> managerFrame(const QWidget *window)
{
#ifdef KOLVAR_XCB
    const std::optional<XcbWindow> x = xcbWindow(window);
    if (!x)
        return std::nullopt;
    xcb_connection_t *connection = x->connection;
    const xcb_window_t id = x->id;
    static xcb_atom_t extents = XCB_ATOM_NONE;
    if (extents == XCB_ATOM_NONE) {
        static const char name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        if (!atom)
            return std::nullopt;
        extents = atom->atom;
        std::free(atom);
    }
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> margins;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        // Left, right, top, bottom.
        const auto *sides = static_cast<const quint32 *>(xcb_get_property_value(reply));
        margins = QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
    }
    std::free(reply);
    return margins;
#else
    Q_UNUSED(window);
    return std::nullopt;
#endif
}

// Whether `window` is on screen by the display server's word (unknown off X11): the toolkit calls
// a window visible a while before it is there.
std::optional<bool> shownOnServer(const QWidget *window)
{
#ifdef KOLVAR_XCB
    const std::optional<XcbWindow> x = xcbWindow(window);
    if (!x)
        return std::nullopt;
    xcb_connection_t *connection = x->connection;
    const xcb_window_t id = x->id;
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, id), nullptr);
    if (!attributes)
        return std::nullopt;
    const bool shown = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return shown;
#else
    Q_UNUSED(window);
    return std::nullopt;
#endif
}

// Where the window manager's frame around `window` lies on the screen now, where the display
// server says so: the toolkit learns of the place the window manager gave a window just shown
// only a while later, and a window closed at once would be stored at the place asked for.
std::optional<QPoint> managerFramePosition(const QWidget *window)
{
#ifdef KOLVAR_XCB
    const std::optional<XcbWindow> x = xcbWindow(window);
    if (!x)
        return std::nullopt;
    xcb_connection_t *connection = x->connection;
    const xcb_window_t id = x->id;
    // Only while it is on screen: a window being hidden is on its way out of its frame.
    if (shownOnServer(window) != true)
        return std::nullopt;
    // The frame is the window's ancestor just below the root; a window no manager has framed
    // has none.
    xcb_window_t current = id;
    xcb_window_t frame = XCB_WINDOW_NONE;
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr);
        if (!tree)
            return std::nullopt;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            break;
        frame = current = parent;
    }
    if (frame == XCB_WINDOW_NONE)
        return std::nullopt;
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, frame), nullptr);
    if (!geometry)
        return std::nullopt;
    const QPoint position(geometry->x, geometry->y);
    std::free(geometry);
    return position;
#else
    Q_UNUSED(window);
    return std::nullopt;
#endif
}

bool isFixed(const QWidget *window)
{
    return window->minimumSize() == window->maximumSize();
}

// Follows where the window manager framed a window. The toolkit forgets a window's frame for a
// while when it is mapped or unmapped; what was last seen framed stays known here, so a window is
// stored and put back by its frame, not by its content shifted by the title bar.
class FrameTracker : public QObject
{
public:
    explicit FrameTracker(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("frameTracker"));
        window->installEventFilter(this);
        m_settling.setSingleShot(true);
        m_settling.setInterval(150);
        connect(&m_settling, &QTimer::timeout, this, [this] {
            if (m_pending && m_window->isVisible() && look()) {
                // Not on screen yet: the places passed on meanwhile are none the window has.
                if (shownOnServer(m_window) == false && ++m_waits < 20) {
                    m_settling.start();
                    return;
                }
                m_pending = false;
                m_waits = 0;
                fitIntoScreen();
            }
        });
        look();
    }

    static FrameTracker *of(const QWidget *window)
    {
        return window->findChild<FrameTracker *>(QStringLiteral("frameTracker"),
                                                 Qt::FindDirectChildrenOnly);
    }
    static FrameTracker *on(QWidget *window)
    {
        FrameTracker *tracker = of(window);
        return tracker ? tracker : new FrameTracker(window);
    }

    bool isKnown() const { return m_known; }
    // From the frame's top left corner to the content's.
    QPoint offset() const { return m_offset; }
    QSize decoration() const { return m_decoration; }
    void expect() { m_pending = true; }
    // The frame's place as the display server gave it while the window was on screen; it holds
    // while the toolkit has heard of no move since, also once the window is hidden.
    void seen(const QPoint &frame)
    {
        m_seenFrame = frame;
        m_seenGeometry = m_window->geometry();
    }
    std::optional<QPoint> seenFrame() const
    {
        return m_window->geometry() == m_seenGeometry ? m_seenFrame : std::nullopt;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            m_pending = true;
            m_waits = 0;
            m_seenFrame.reset();
            look();
            break;
        case QEvent::WindowActivate:
            // On screen and framed: the display server knows where the frame is.
            if (const std::optional<QPoint> frame = managerFramePosition(m_window))
                seen(*frame);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // While the window manager maps and frames the window, the toolkit reports passing
            // places; the window is fitted once they have settled.
            if (m_window->isVisible() && look() && m_pending)
                m_settling.start();
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool look()
    {
        QPoint offset;
        QSize decoration;
        if (const std::optional<QMargins> sides = managerFrame(m_window)) {
            offset = QPoint(sides->left(), sides->top());
            decoration = QSize(sides->left() + sides->right(), sides->top() + sides->bottom());
        } else {
            const QRect frame = m_window->frameGeometry();
            offset = m_window->geometry().topLeft() - frame.topLeft();
            decoration = frame.size() - m_window->size();
        }
        if (decoration.isEmpty())
            return false; // not framed (yet, or for the moment)
        m_known = true;
        m_offset = offset;
        m_decoration = decoration;
        lastDecoration = decoration;
        return true;
    }

    // Brings the window just framed wholly into the free area of its screen: only now is it
    // known how much room the title bar takes.
    void fitIntoScreen()
    {
        // The toolkit passes on places the window has on its way into its frame; the display
        // server knows where the frame is.
        const std::optional<QPoint> framed = managerFramePosition(m_window);
        const QRect frame(framed ? *framed : m_window->geometry().topLeft() - m_offset,
                          m_window->size() + m_decoration);
        const QRect area = availableAt(frame.topLeft() + QPoint(frame.width() / 2, 1));
        const QRect fitted =
            WindowPlacement::boundedFrame(frame, area, m_window->minimumSize() + m_decoration);
        if (fitted == frame)
            return;
        const QSize content = isFixed(m_window) ? m_window->size() : fitted.size() - m_decoration;
        m_window->setGeometry(QRect(fitted.topLeft() + m_offset, content));
    }

    QWidget *m_window;
    QTimer m_settling;
    bool m_known = false;
    bool m_pending = false;
    int m_waits = 0;
    QPoint m_offset;
    QSize m_decoration;
    std::optional<QPoint> m_seenFrame;
    QRect m_seenGeometry;
};

// Where the window's frame is now.
QPoint framePosition(const QWidget *window)
{
    FrameTracker *tracker = FrameTracker::of(window);
    if (const std::optional<QPoint> position = managerFramePosition(window)) {
        if (tracker)
            tracker->seen(*position);
        return *position;
    }
    // Hidden just after it was shown, the toolkit may not know yet where the window went.
    if (const std::optional<QPoint> seen = tracker ? tracker->seenFrame() : std::nullopt)
        return *seen;
    return tracker && tracker->isKnown() ? window->geometry().topLeft() - tracker->offset()
                                         : window->pos();
}

// Puts the window's frame at `topLeft`, its content at `content` size.
void placeFrame(QWidget *window, const QPoint &topLeft, const QSize &content)
{
    const FrameTracker *tracker = FrameTracker::on(window);
    if (tracker->isKnown() && window->testAttribute(Qt::WA_WState_Created)) {
        // The content placed by the frame as last seen, whatever the toolkit believes now.
        window->setGeometry(QRect(topLeft + tracker->offset(), content));
        return;
    }
    if (content != window->size())
        window->resize(content);
    // Not framed yet: the window manager puts the frame's corner there. A window made already
    // (shown once, or being shown) would take a plain move as its content's place while its frame
    // is unknown, and come out a title bar higher.
    if (window->testAttribute(Qt::WA_WState_Created) && window->windowHandle())
        window->windowHandle()->setFramePosition(topLeft);
    else
        window->move(topLeft);
}

} // namespace

QSize decorationOf(const QWidget *window)
{
    if (const FrameTracker *tracker = FrameTracker::of(window); tracker && tracker->isKnown())
        return tracker->decoration();
    const QSize seen = window->frameGeometry().size() - window->size();
    if (!seen.isEmpty())
        return seen;
    return lastDecoration.isValid() ? lastDecoration : QSize(0, 0);
}

void moveFrameBy(QWidget *window, const QPoint &shift)
{
    placeFrame(window, framePosition(window) + shift, window->size());
}

QSize minimumFrame(const QWidget *window)
{
    return window->minimumSize() + decorationOf(window);
}

void settle(QWidget *window)
{
    FrameTracker::on(window)->expect();
}

QObject *whenLeft(QWidget *window, QObject *owner, std::function<void()> left)
{
    return new LeaveWatcher(window, owner, std::move(left));
}

void sizeToContents(QWidget *window)
{
    window->ensurePolished();
    // Showing settles the layouts and grows the window to their least size, its corner kept: a
    // window placed before that would grow off the place it was given, past the screen's edge.
    // A hidden window's layouts keep what they measured when it was last shown.
    if (QLayout *layout = window->layout()) {
        if (!window->isVisible()) {
            for (QWidget *child : window->findChildren<QWidget *>())
                child->updateGeometry();
            layout->invalidate();
        }
        layout->activate();
    }
    // A window never sized takes its content's size when it is first shown.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    QSize least = window->minimumSize();
    if (window->layout() && window->layout()->sizeConstraint() != QLayout::SetNoConstraint)
        least = least.expandedTo(window->minimumSizeHint());
    const QSize needed = window->size().expandedTo(least).boundedTo(window->maximumSize());
    if (needed != window->size())
        window->resize(needed);
}

void centre(QWidget *window)
{
    const QScreen *screen = homeScreen(window);
    if (!screen)
        return;
    // Centred at the size it will have on screen, or it would open off centre and, on a small
    // screen, past its edge.
    sizeToContents(window);
    const QSize decoration = decorationOf(window);
    const QRect frame = WindowPlacement::centredFrame(
        window->size() + decoration, screen->availableGeometry(), minimumFrame(window));
    placeFrame(window, frame.topLeft(),
               isFixed(window) ? window->size() : frame.size() - decoration);
    settle(window);
}

void centreAndShow(QWidget *window)
{
    centre(window);
    window->show();
    window->raise();
    window->activateWindow();
}

void takeKeyboard(QWidget *window, QWidget *field)
{
    window->raise();
    window->activateWindow();
    if (field)
        field->setFocus(Qt::ActiveWindowFocusReason);
    // Shown alone, a window opened from another of the program's windows than its parent may be
    // left without the keyboard, or have it taken back by the window it was opened from while the
    // window manager maps it: asked again until it has it (or is gone), for a moment at most.
    auto *retry = new QTimer(window);
    retry->setInterval(50);
    QPointer<QWidget> target(window);
    auto tries = std::make_shared<int>(0);
    QObject::connect(retry, &QTimer::timeout, window, [retry, target, tries] {
        if (!target || !target->isVisible() || target->isActiveWindow() || ++*tries > 40) {
            retry->deleteLater();
            return;
        }
        target->raise();
        target->activateWindow();
    });
    retry->start();
}

namespace {

// Moves a window with another while both are on screen. The follower's place is worked out from
// where both were when the leader set off, not step by step from where the follower is said to
// be: the display server may not have carried out the last step yet.
class MoveFollower : public QObject
{
public:
    MoveFollower(QWidget *follower, QWidget *leader)
        : QObject(follower)
        , m_follower(follower)
        , m_leader(leader)
    {
        setObjectName(QStringLiteral("moveFollower"));
        leader->installEventFilter(this);
        follower->installEventFilter(this);
        // A leader at rest for a while has arrived: the next move sets off anew.
        m_rest.setSingleShot(true);
        m_rest.setInterval(400);
        connect(&m_rest, &QTimer::timeout, this, [this] { m_start.reset(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_follower && event->type() == QEvent::Hide)
            m_start.reset();
        if (watched != m_leader || event->type() != QEvent::Move || !m_leader ||
            !m_leader->isVisible() || !m_follower->isVisible())
            return false;
        const auto *move = static_cast<QMoveEvent *>(event);
        if (!m_start)
            m_start = Start{move->oldPos(), framePosition(m_follower)};
        placeFrame(m_follower, m_start->follower + move->pos() - m_start->leader,
                   m_follower->size());
        m_rest.start();
        return false;
    }

private:
    struct Start
    {
        QPoint leader;   // the leader's content
        QPoint follower; // the follower's frame
    };

    QWidget *m_follower;
    QPointer<QWidget> m_leader;
    std::optional<Start> m_start;
    QTimer m_rest;
};

} // namespace

void followMoves(QWidget *follower, QWidget *leader)
{
    if (!follower->findChild<MoveFollower *>(QStringLiteral("moveFollower"),
                                             Qt::FindDirectChildrenOnly))
        new MoveFollower(follower, leader);
}

void closeOnEscape(QWidget *window)
{
    auto *action = new QAction(window);
    action->setObjectName(QStringLiteral("closeOnEscape"));
    action->setShortcut(QKeySequence::Cancel);
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, window, &QWidget::close);
    window->addAction(action);
}

QString frameKey(const QString &name)
{
    return QStringLiteral("windowFrame ") + name;
}

QRect availableAt(const QPoint &point)
{
    if (const QScreen *screen = QGuiApplication::screenAt(point))
        return screen->availableGeometry();
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        return primary->availableGeometry();
    return QRect();
}

namespace {

void fit(QWidget *popup, const QRect &anchor)
{
    const QRect frame =
        WindowPlacement::fitOnScreen(popup->size(), anchor, availableAt(anchor.center()));
    if (frame.size() != popup->size())
        popup->resize(frame.size());
    popup->move(frame.topLeft());
}

} // namespace

void placePopup(QWidget *popup, const QRect &anchor)
{
    // The size the popup will have once shown: its layout settled first.
    popup->ensurePolished();
    if (QLayout *layout = popup->layout())
        layout->activate();
    popup->adjustSize();
    fit(popup, anchor);
}

namespace {

// Keeps a popup on screen by its anchor when its contents change its size after it is shown.
class PopupKeeper : public QObject
{
public:
    explicit PopupKeeper(QWidget *popup)
        : QObject(popup)
        , m_popup(popup)
    {
        setObjectName(QStringLiteral("popupKeeper"));
        popup->installEventFilter(this);
    }
    QRect anchor;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_popup && event->type() == QEvent::Resize && m_popup->isVisible() &&
            !m_fitting) {
            m_fitting = true;
            fit(m_popup, anchor);
            m_fitting = false;
        }
        return false;
    }

private:
    QWidget *m_popup;
    bool m_fitting = false;
};

} // namespace

void showPopup(QWidget *popup, const QRect &anchor)
{
    auto *keeper =
        popup->findChild<PopupKeeper *>(QStringLiteral("popupKeeper"), Qt::FindDirectChildrenOnly);
    if (!keeper)
        keeper = new PopupKeeper(popup);
    keeper->anchor = anchor;
    PopoverBackground::install(popup);
    placePopup(popup, anchor);
    popup->show();
    // Some contents (wrapped text) settle their size only once shown.
    QCoreApplication::sendPostedEvents(popup, QEvent::LayoutRequest);
    fit(popup, anchor);
}

namespace {

QRect restored(const QWidget *window, const QRect &stored, const QSize &fallback,
               const QSize &minimum)
{
    const QScreen *home = homeScreen(window);
    return WindowPlacement::restoredFrame(
        stored, screenAreas(), home ? home->availableGeometry() : QRect(), fallback, minimum);
}

// A window's place as stored: where the top left corner of its frame is, and the size of its
// content. The window manager draws the frame around the content, so the two together bring the
// window back exactly, whatever the frame's size.
QString placeText(const QWidget *window)
{
    return WindowPlacement::frameText(QRect(framePosition(window), window->size()));
}

void keep(QWidget *window, const QString &name)
{
    if (window->findChild<QObject *>(QStringLiteral("frameKeeper"), Qt::FindDirectChildrenOnly))
        return;
    const QString key = frameKey(name);
    const auto store = [window, key] {
        // A full-screen or maximised window would come back as such without its own size.
        if (window->isFullScreen() || window->isMaximized())
            return;
        if (!window->size().isValid() || window->size().isEmpty())
            return;
        const QString text = placeText(window);
        if (Settings::shared().stringForKey(key) != text)
            Settings::shared().setString(key, text);
    };
    FrameTracker::on(window);
    QObject *keeper = whenLeft(window, window, store);
    keeper->setObjectName(QStringLiteral("frameKeeper"));
    // A window still open when the event loop ends is destroyed only after the settings were
    // written for the last time: its frame is stored as the loop ends, on every way out.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, keeper, [window, store] {
            if (window->isVisible())
                store();
        });
}

QRect storedPlace(const QString &name)
{
    return WindowPlacement::frameFromText(Settings::shared().stringForKey(frameKey(name)));
}

// Puts the window's frame at the stored place, its content at `content` size, the two within a
// screen's free area.
void place(QWidget *window, const QRect &stored, const QSize &content)
{
    const QSize decoration = decorationOf(window);
    const QRect frame =
        restored(window, stored.isEmpty() ? QRect() : QRect(stored.topLeft(), content + decoration),
                 content + decoration, minimumFrame(window));
    placeFrame(window, frame.topLeft(),
               isFixed(window) ? window->size() : frame.size() - decoration);
    settle(window);
}

} // namespace

void remember(QWidget *window, const QString &name, const QSize &fallback)
{
    sizeToContents(window);
    const QRect stored = storedPlace(name);
    // A window of fixed size keeps its size; only its place is restored.
    const QSize content = isFixed(window)    ? window->size()
                          : stored.isEmpty() ? fallback
                                             : stored.size();
    place(window, stored, content);
    keep(window, name);
}

void restorePlace(QWidget *window, const QString &name)
{
    sizeToContents(window);
    place(window, storedPlace(name), window->size());
    keep(window, name);
}

} // namespace WindowGeometry
