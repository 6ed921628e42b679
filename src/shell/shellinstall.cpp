#include "shell/shellinstall.h"

#include "app/kolvarappdelegate.h"
#include "controls/rmblurredview.h"
#include "entries/addcontroller.h"
#include "platform/settings.h"
#include "shell/featureactions.h"
#include "shell/guicontroller.h"
#include "shell/mainwindow.h"
#include "shell/shellsettings.h"

#include <QAction>
#include <QEvent>
#include <QListView>
#include <QMenuBar>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {

// Keeps the overlay over all of the window's content: toolbars, the entries and the docks
// beside them (the attachment panel); only the menu bar stays free. The overlay is a child of
// the window itself: a child of the content (a splitter) would become one of its panes instead of
// lying over it.
class CoverKeeper : public QObject
{
public:
    CoverKeeper(QMainWindow *window, QWidget *cover)
        : QObject(cover)
        , m_window(window)
        , m_menus(window->menuBar())
        , m_cover(cover)
    {
        window->installEventFilter(this);
        m_menus->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutRequest:
            place();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void place()
    {
        // The window's layout may be gone already while the window is destroyed.
        const QMenuBar *menus = m_menus;
        const int top = menus && menus->isVisibleTo(m_window) && !menus->isNativeMenuBar()
                            ? menus->geometry().bottom() + 1
                            : 0;
        m_cover->setGeometry(0, top, m_window->width(), std::max(0, m_window->height() - top));
    }

    QMainWindow *m_window;
    QPointer<QMenuBar> m_menus;
    QWidget *m_cover;
};

} // namespace

void installShell(MainWindow &window, KolvarAppDelegate &delegate, AddController &entries)
{
    // Frosted glass over the main window's content while the entry window is open.
    auto *overlay = new RMBlurredView(&window);
    overlay->setObjectName(QStringLiteral("blurredView"));
    overlay->hide();
    new CoverKeeper(&window, overlay);
    entries.setOverlay(overlay, nullptr, window.entriesView());

    QList<QAction *> entryActions;
    for (const char *name :
         {"addYear", "editYear", "deleteYear", "", "addList", "editList", "deleteList", "",
          "addItem", "editItem", "duplicateItem", "deleteItem", "", "editRates"})
        entryActions.append(*name ? entries.action(QString::fromLatin1(name)) : nullptr);
    window.addFeatureMenu(QObject::tr("Buchungen"), entryActions);

    FeatureActions *features = window.featureActions();
    const std::pair<const char *, const char *> buttons[] = {{"yearButton", "addYear"},
                                                             {"listButton", "addList"},
                                                             {"addItemButton", "addItem"},
                                                             {"deleteItemButton", "deleteItem"}};
    for (const auto &[button, name] : buttons) {
        QAction *action = entries.action(QString::fromLatin1(name));
        features->connectFeature(QString::fromLatin1(button), [action] { action->trigger(); });
    }

    QObject::connect(window.entriesView(), &QAbstractItemView::doubleClicked, &entries,
                     &AddController::editItem);
    entries.setTitleSuggestions(&delegate.titleSuggestions());
    // A quit the user starts, or a road that replaces the database, asks about unsaved work in
    // the open entry; then, and on every other end, the open entry ends as its close button
    // ends it.
    delegate.addQuitQuestion([open = QPointer<AddController>(&entries)](const UiText &stay) {
        return !open || open->mayQuit(stay);
    });
    delegate.addQuitStep([open = QPointer<AddController>(&entries)] {
        if (open)
            open->endOpenEntry();
    });
    QObject::connect(window.yearsView(), &QAbstractItemView::doubleClicked, &entries,
                     &AddController::editYear);
    QObject::connect(window.periodsView(), &QAbstractItemView::doubleClicked, &entries,
                     &AddController::editList);

    // The entries' set-up allows resizing once the main window is set up (it is taken back
    // while an overlay covers the window).
    Settings::shared().setBool(ShellSettings::isResizeAllowed, true);

    GUIController *gui = window.guiController();
    gui->setEntryController(&entries);
    delegate.setNewsletterPanel([gui] { gui->showSubscribePanel(); });
    gui->awakeFromNib();
}

void startShell(MainWindow &window)
{
    // A moment after the window shows: the welcome sheet or the first-steps menu.
    QTimer::singleShot(400, window.guiController(), &GUIController::showWelcomeAtStart);
}
