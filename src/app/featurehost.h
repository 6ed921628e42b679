#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QAction;
class QDockWidget;
class QListView;
class QMenu;
class QObject;
class QTableView;
class QWidget;

// What a feature takes from the window it is put into: its menus and actions, a side panel, the
// lists it adds behaviour to, the preferences, the manual and the program's end. The main window
// offers it; features never see the window itself, so the window can change without them.
class FeatureHost
{
public:
    // The preference panes a feature may open to name a record just added.
    enum class PreferencePane { Categories, Accounts, Templates };

    virtual ~FeatureHost() = default;

    // The window the feature's objects, sheets and windows belong to.
    virtual QWidget *mainWidget() const = 0;

    // A menu of `actions` (a null action is a separator); those named in `toolbarNames` also
    // stand in a toolbar of their own.
    virtual void addFeatureMenu(const QString &title, const QList<QAction *> &actions,
                                const QStringList &toolbarNames = {}) = 0;
    // The menu of `title`, if there is one.
    virtual QMenu *menu(const QString &title) const = 0;
    // The window's toolbar item, menu entry or segment of the action's name starts `feature`
    // from now on. False for a name the window has no place for.
    virtual bool adoptAction(QAction *feature) = 0;

    // A panel at the window's right side; its open state is the feature's to keep.
    virtual void addSidePanel(QDockWidget *panel) = 0;

    virtual QListView *yearsView() const = 0;
    virtual QListView *periodsView() const = 0;
    virtual QTableView *entriesView() const = 0;
    // The list of clients in the client pane; null while there is none.
    virtual QAbstractItemView *clientsView() const = 0;

    // Brings the preferences to `pane` and returns that pane's widget (null without one).
    virtual QWidget *showPreferencePane(PreferencePane pane) = 0;
    // Opens the manual.
    virtual void showManual() = 0;

    // `slot` runs when the program is about to end, while `context` lives.
    virtual void whenTerminating(QObject *context, std::function<void()> slot) = 0;
};
