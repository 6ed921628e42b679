#include "controls/windowgeometry.h"

#include "controls/popoverbackground.h"
#include "controls/windowplacement.h"
#include "platform/settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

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

QList<QRect> screenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace

QObject *whenLeft(QWidget *window, QObject *owner, std::function<void()> left)
{
    return new LeaveWatcher(window, owner, std::move(left));
}

void centre(QWidget *window)
{
    const QWidget *parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QScreen *screen =
        parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame the window manager adds; none is known before the window was shown once.
    const QSize decoration = window->frameGeometry().size() - window->geometry().size();
    const QRect frame =
        WindowPlacement::centredFrame(window->size() + decoration, screen->availableGeometry());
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

QRect restored(const QRect &stored, const QSize &fallback)
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    return WindowPlacement::restoredFrame(
        stored, screenAreas(), primary ? primary->availableGeometry() : QRect(), fallback);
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
        const QRect frame = window->geometry();
        if (!frame.isValid() || frame.isEmpty())
            return;
        const QString text = WindowPlacement::frameText(frame);
        if (Settings::shared().stringForKey(key) != text)
            Settings::shared().setString(key, text);
    };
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

QRect storedFrame(const QString &name)
{
    return WindowPlacement::frameFromText(Settings::shared().stringForKey(frameKey(name)));
}

} // namespace

void remember(QWidget *window, const QString &name, const QSize &fallback)
{
    const QRect frame = restored(storedFrame(name), fallback);
    // A window of fixed size keeps its size; only its place is restored.
    if (window->minimumSize() == window->maximumSize())
        window->move(frame.topLeft());
    else
        window->setGeometry(frame);
    keep(window, name);
}

void restorePlace(QWidget *window, const QString &name)
{
    const QRect stored = storedFrame(name);
    const QRect frame = restored(
        stored.isEmpty() ? QRect() : QRect(stored.topLeft(), window->size()), window->size());
    window->move(frame.topLeft());
    keep(window, name);
}

} // namespace WindowGeometry
