/*
 * Polls the pointer ten times a second and sends events to the owners of rectangles within widgets
 * when it enters, leaves or moves inside them. addTrackingArea enters an area in a registry shared
 * by the application, whose timer calls checkMouseLocation; that compares each rectangle with the
 * pointer and the area's remembered inside state. The registry does not own areas, views or
 * owners: it holds guarded pointers and drops an area when any of the three is destroyed. The
 * timer ends with the last area.
 */
#include "controls/matrackingarea.h"

#include "controls/trackingareasource.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QTimer>
#include <QWidget>

namespace {

// An area must have at least one option from each of these two masks, or addTrackingArea ignores
// it.
constexpr quint32 eventKinds = MATrackingArea::MouseEnteredAndExited | MATrackingArea::MouseMoved;
constexpr quint32 activityKinds =
    MATrackingArea::ActiveWhenFirstResponder | MATrackingArea::ActiveInKeyWindow |
    MATrackingArea::ActiveInActiveApp | MATrackingArea::ActiveAlways;

// Every call reserves a new number, so each event kind keeps its own in a static variable.
QEvent::Type registeredType()
{
    return QEvent::Type(QEvent::registerEventType());
}

} // namespace

// The views with areas, in the order each got its first, with their areas in the order added;
// the poll timer runs while it is not empty. Lives as long as the application.
class TrackingRegistry : public QObject
{
public:
    struct Entry
    {
        QPointer<QWidget> view;
        // The view's plain address, only compared and never followed. It still identifies the
        // entry in viewDestroyed, when the guarded pointer is already null.
        const QWidget *key;
        QList<QPointer<MATrackingArea>> areas;
    };

    static TrackingRegistry *instance(bool create)
    {
        // A guarded pointer, because the registry dies with the application object; areas
        // destroyed later then find null instead of a dead registry.
        static QPointer<TrackingRegistry> registry;
        if (!registry && create && QCoreApplication::instance())
            registry = new TrackingRegistry(QCoreApplication::instance());
        return registry;
    }

    explicit TrackingRegistry(QObject *parent)
        : QObject(parent)
    {}

    // The pointer leads into m_entries and is valid only until that list changes.
    Entry *find(const QWidget *view)
    {
        for (Entry &entry : m_entries) {
            if (entry.key == view)
                return &entry;
        }
        return nullptr;
    }

    void add(MATrackingArea *area, QWidget *view)
    {
        Entry *entry = find(view);
        if (!entry) {
            m_entries.append({view, view, {}});
            entry = &m_entries.last();
            connect(view, &QObject::destroyed, this, &TrackingRegistry::viewDestroyed);
        }
        if (!entry->areas.contains(area))
            entry->areas.append(area);
        // Several areas may share an owner; the unique connection keeps ownerDestroyed from
        // running once for each of them.
        if (QObject *owner = area->owner())
            connect(owner, &QObject::destroyed, this, &TrackingRegistry::ownerDestroyed,
                    Qt::UniqueConnection);
        watchWindow(view->window());
        if (!m_timer) {
            m_timer = new QTimer(this);
            m_timer->setInterval(100);
            connect(m_timer, &QTimer::timeout, this, &MATrackingArea::checkMouseLocation);
            m_timer->start();
        }
    }

    // Removes the area from one view (or from every view when `view` is null).
    void remove(const MATrackingArea *area, const QWidget *view)
    {
        for (Entry &entry : m_entries) {
            if (!view || entry.key == view)
                entry.areas.removeAll(area);
        }
        // Entries left empty are removed after the loop, since removing them within it would
        // disturb the iteration.
        prune();
    }

    bool isPolling() const { return m_timer != nullptr; }
    // Returns a copy, so that a caller can walk it while areas come and go.
    QList<Entry> entries() const { return m_entries; }
    bool pointerLeft(const QWidget *window) const { return m_leftWindows.contains(window); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // After a Leave the pointer counts as outside the window, even if its reported position
        // still falls within an area, until an Enter or a move arrives.
        if (event->type() == QEvent::Leave)
            m_leftWindows.insert(watched);
        else if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
            m_leftWindows.remove(watched);
        return false;
    }

private:
    void watchWindow(QWidget *window)
    {
        if (m_watched.contains(window))
            return;
        m_watched.insert(window);
        window->installEventFilter(this);
        // The sets hold bare addresses, and a later window could get the same one, so they are
        // forgotten with the window.
        connect(window, &QObject::destroyed, this, [this](QObject *gone) {
            m_watched.remove(gone);
            m_leftWindows.remove(gone);
        });
    }

    void viewDestroyed(QObject *view)
    {
        for (Entry &entry : m_entries) {
            if (entry.key == view)
                entry.areas.clear();
        }
        prune();
    }

    void ownerDestroyed(QObject *owner)
    {
        for (Entry &entry : m_entries) {
            // While the owner is being destroyed the area's guarded pointer to it may already be
            // null, so a missing owner counts as a match too.
            entry.areas.removeIf([owner](const QPointer<MATrackingArea> &area) {
                return !area || !area->owner() || area->owner() == owner;
            });
        }
        prune();
    }

    // Views without areas leave; the timer stops with the last one.
    void prune()
    {
        // Dead areas go first; otherwise an entry holding nothing but null pointers would not look
        // empty and would keep the timer running.
        for (Entry &entry : m_entries)
            entry.areas.removeIf([](const QPointer<MATrackingArea> &area) { return !area; });
        m_entries.removeIf([](const Entry &entry) { return entry.areas.isEmpty() || !entry.view; });
        if (m_entries.isEmpty() && m_timer) {
            delete m_timer;
            // Null stands for "not polling" and lets the next add create a new timer.
            m_timer = nullptr;
        }
    }

    QList<Entry> m_entries;
    QTimer *m_timer = nullptr;
    QSet<const QObject *> m_watched;
    QSet<const QObject *> m_leftWindows;
};

QEvent::Type MATrackingArea::Event::entered()
{
    static const Type type = registeredType();
    return type;
}

QEvent::Type MATrackingArea::Event::exited()
{
    static const Type type = registeredType();
    return type;
}

QEvent::Type MATrackingArea::Event::moved()
{
    static const Type type = registeredType();
    return type;
}

MATrackingArea::MATrackingArea(const QRect &rect, quint32 options, QObject *owner,
                               const QVariantMap &userInfo, QObject *parent)
    : QObject(parent)
    , m_rect(rect)
    , m_options(options)
    , m_owner(owner)
    , m_userInfo(userInfo)
{}

MATrackingArea::~MATrackingArea()
{
    // Done here because the registry's guarded pointers still compare equal to this object.
    // Passing false avoids creating a registry just to leave it.
    if (TrackingRegistry *registry = TrackingRegistry::instance(false))
        registry->remove(this, nullptr);
}

void MATrackingArea::setRect(const QRect &rect)
{
    m_rect = rect;
    // Checks all areas at once, not just this one, so owners may receive events before setRect
    // returns.
    checkMouseLocation();
}

std::unique_ptr<MATrackingArea> MATrackingArea::clone() const
{
    // The copy takes neither the views nor the inside state, has no parent and belongs to the
    // caller.
    return std::make_unique<MATrackingArea>(m_rect, m_options, m_owner, m_userInfo);
}

void MATrackingArea::addTrackingArea(MATrackingArea *area, QWidget *view)
{
    if (!area || !view || !(area->m_options & eventKinds) || !(area->m_options & activityKinds))
        return;
    TrackingRegistry *registry = TrackingRegistry::instance(true);
    // Without an application object there is no registry, and the area is not added.
    if (!registry)
        return;
    registry->add(area, view);
    // The first event can then be an exit: a pointer already within the area brings no entered
    // event, one outside it brings exited.
    if (area->m_options & AssumeInside)
        area->m_inside = true;
}

void MATrackingArea::removeTrackingArea(MATrackingArea *area, QWidget *view)
{
    TrackingRegistry *registry = TrackingRegistry::instance(false);
    if (!area || !view || !registry)
        return;
    registry->remove(area, view);
}

QList<MATrackingArea *> MATrackingArea::trackingAreas(const QWidget *view)
{
    QList<MATrackingArea *> areas;
    TrackingRegistry *registry = TrackingRegistry::instance(false);
    if (const TrackingRegistry::Entry *entry = registry ? registry->find(view) : nullptr) {
        for (const QPointer<MATrackingArea> &area : entry->areas) {
            if (area)
                areas.append(area);
        }
    }
    return areas;
}

bool MATrackingArea::isPolling()
{
    TrackingRegistry *registry = TrackingRegistry::instance(false);
    return registry && registry->isPolling();
}

void MATrackingArea::checkMouseLocation()
{
    TrackingRegistry *registry = TrackingRegistry::instance(false);
    if (!registry)
        return;
    // Pointer, buttons and application state are read once, so all areas are judged by the same
    // moment.
    const TrackingAreaSource &source = TrackingAreaSource::current();
    const QPoint pointer = source.cursorPos();
    const bool active = source.applicationState() == Qt::ApplicationActive;
    const bool buttonDown = source.mouseButtons() & (Qt::LeftButton | Qt::RightButton);

    // Owners may add or remove areas while they are told: work on a copy, check each area.
    for (const TrackingRegistry::Entry &entry : registry->entries()) {
        QWidget *view = entry.view;
        if (!view)
            continue;
        if (!view->isVisible()) {
            for (const QPointer<MATrackingArea> &area : entry.areas) {
                // A hidden view's areas lose the pointer without an exited event; once shown again
                // under the pointer they report entered anew.
                if (area)
                    area->m_inside = false;
            }
            continue;
        }
        QWidget *window = view->window();
        const QPoint inWindow = window->mapFromGlobal(pointer);
        const QPoint inView = view->mapFromGlobal(pointer);
        const bool pointerLeftWindow = registry->pointerLeft(window);
        const bool keyWindow = active && source.activeWindow() == window;

        for (const QPointer<MATrackingArea> &area : entry.areas) {
            if (!area || !area->m_owner || !view)
                continue;
            const quint32 options = area->m_options;
            // With InVisibleRect the area's own rectangle is ignored in favour of the box around
            // the visible part of the view.
            const QRect local =
                options & InVisibleRect ? view->visibleRegion().boundingRect() : area->m_rect;
            // A rectangle at 10, 10 of 20 × 20 in a view at 100, 50 on screen covers x 110 to 129
            // and y 60 to 79; a pointer at x 130 is outside.
            const QRect global(view->mapToGlobal(local.topLeft()), local.size());
            // Inside when the rectangle covers the pointer's pixel.
            const bool inArea = !pointerLeftWindow && global.contains(pointer);

            // The broadest activity kind given decides.
            if (!(options & ActiveAlways)) {
                bool asleep = false;
                if (options & ActiveInActiveApp)
                    asleep = !active;
                else if (options & ActiveInKeyWindow)
                    asleep = !keyWindow;
                else if (options & ActiveWhenFirstResponder)
                    asleep = !keyWindow || source.focusWidget() != view;
                // The inside state stays as it was, here and while a button is down. A pointer
                // that left in the meantime is reported as exited at the first check after the
                // area wakes.
                if (asleep)
                    continue;
            }
            if (buttonDown && !(options & EnabledDuringMouseDrag))
                continue;

            QObject *owner = area->m_owner;
            if (inArea && !area->m_inside && (options & MouseEnteredAndExited)) {
                // Set before sending: the owner handles the event at once and may call setRect,
                // whose nested check would otherwise send entered a second time.
                area->m_inside = true;
                Event event(Event::entered(), inWindow, area->m_userInfo);
                QCoreApplication::sendEvent(owner, &event);
            } else if (!inArea && area->m_inside && (options & MouseEnteredAndExited)) {
                area->m_inside = false;
                Event event(Event::exited(), inWindow, area->m_userInfo);
                QCoreApplication::sendEvent(owner, &event);
            } else if (inArea && (options & MouseMoved)) {
                // Without entered events the first check inside only marks the area; moves are
                // reported from the next one on.
                if (!area->m_inside) {
                    area->m_inside = true;
                } else if (inView != area->m_lastMovedPoint) {
                    area->m_lastMovedPoint = inView;
                    Event event(Event::moved(), inWindow, QVariantMap());
                    QCoreApplication::sendEvent(owner, &event);
                }
            }
        }
    }
}
