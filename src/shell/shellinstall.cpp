#include "shell/shellinstall.h"

#include "app/kolvarappdelegate.h"
#include "entries/addcontroller.h"
#include "platform/settings.h"
#include "shell/featureactions.h"
#include "shell/guicontroller.h"
#include "shell/mainwindow.h"
#include "shell/shellsettings.h"

#include <QAction>
#include <QListView>
#include <QPointer>
#include <QTableView>
#include <QTimer>

void installShell(MainWindow &window, KolvarAppDelegate &delegate, AddController &entries)
{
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
    // Quitting ends the open entry first, as its close button does.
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
