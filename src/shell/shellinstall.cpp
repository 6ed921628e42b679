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
#include <QPointer>
#include <QTableView>
#include <QTimer>

namespace {

// Keeps the overlay over the whole of the content it covers. The two are siblings: a child of
// the content (a splitter) would become one of its panes instead of lying over it.
class CoverKeeper : public QObject
{
public:
    CoverKeeper(QWidget *content, QWidget *cover)
        : QObject(cover)
        , m_cover(cover)
    {
        content->installEventFilter(this);
        cover->setGeometry(content->geometry());
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            m_cover->setGeometry(static_cast<QWidget *>(watched)->geometry());
        return false;
    }

private:
    QWidget *m_cover;
};

} // namespace

void installShell(MainWindow &window, KolvarAppDelegate &delegate, AddController &entries)
{
    // Frosted glass over the main window's content while the entry window is open.
    auto *overlay = new RMBlurredView(&window);
    overlay->setObjectName(QStringLiteral("blurredView"));
    overlay->hide();
    new CoverKeeper(window.centralWidget(), overlay);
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
    // A quit the user starts asks about unsaved work in the open entry; then, and on every
    // other end, the open entry ends as its close button ends it.
    delegate.addQuitQuestion(
        [open = QPointer<AddController>(&entries)] { return !open || open->mayQuit(); });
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
