#pragma once

#include "app/featurehost.h"
#include "controls/qxcustombuttonwindow.h"

#include <QPointer>

class ClientPane;
class FeatureActions;
class GUIController;
class KolvarAppDelegate;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QListView;
class QSplitter;
class QTableView;
class QToolButton;
class QXPreferencePanel;
class RPBorderlessSegmentedControl;
class ToolbarController;

// The main window: the client, its years and periods, the period's entries, the toolbar and the
// segments of the side ledgers and reports. Every command reaches its feature through the one
// action of FeatureActions.
class MainWindow : public QXCustomButtonWindow, public FeatureHost
{
    Q_OBJECT

public:
    explicit MainWindow(KolvarAppDelegate *delegate, QWidget *parent = nullptr);
    ~MainWindow() override;

    QComboBox *clientChooser() const { return m_clientChooser; }
    QListView *yearsView() const override { return m_years; }
    QListView *periodsView() const override { return m_periods; }
    QTableView *entriesView() const override { return m_entries; }
    FeatureActions *featureActions() const { return m_features; }
    ToolbarController *toolbarController() const { return m_toolbar; }
    GUIController *guiController() const { return m_gui; }
    QXPreferencePanel *preferences() const { return m_prefs; }
    ClientPane *clientPane() const;
    QSplitter *splitView() const { return m_splitView; }
    int paneWidth() const { return m_paneWidth; }
    QButtonGroup *segments() const { return m_segments; }
    // The pane button: its one segment is selected while the left pane is open.
    RPBorderlessSegmentedControl *splitViewAnimationButton() const { return m_splitViewButton; }
    QWidget *newsletterView() const { return m_newsletterView; }
    // The first-steps image at the foot of the left pane; empty once the first steps are done.
    QAbstractButton *jaImageView() const { return m_jaImageView; }
    KolvarAppDelegate *delegate() const { return m_delegate; }

    // A menu of feature actions made beside the window; the actions named in `toolbarNames`
    // also stand in a toolbar of their own. A null action in the list is a separator.
    void addFeatureMenu(const QString &title, const QList<QAction *> &actions,
                        const QStringList &toolbarNames = {}) override;
    // The menu of `title` made by addFeatureMenu() or the window itself, if there is one.
    QMenu *menu(const QString &title) const override;

    // What the features see of the window.
    QWidget *mainWidget() const override;
    bool adoptAction(QAction *feature) override;
    void addSidePanel(QDockWidget *panel) override;
    QAbstractItemView *clientsView() const override;
    QWidget *showPreferencePane(PreferencePane pane) override;
    void showManual() override;
    void whenTerminating(QObject *context, std::function<void()> slot) override;

    // Collapses or expands the left pane, then sets the pane button.
    void animateSplitView();
    void setSplitViewButtonState();
    // Whether the window may be resized, from `isResizeAllowed`.
    void applyResizeRule();
    void toggleFullScreen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenus();
    QWidget *buildCentralArea();

    KolvarAppDelegate *m_delegate;
    QComboBox *m_clientChooser;
    QListView *m_years;
    QListView *m_periods;
    QTableView *m_entries;
    FeatureActions *m_features;
    QXPreferencePanel *m_prefs;
    GUIController *m_gui;
    ToolbarController *m_toolbar;
    QSplitter *m_splitView = nullptr;
    QWidget *m_leftPane = nullptr;
    int m_paneWidth = 215;
    RPBorderlessSegmentedControl *m_splitViewButton = nullptr;
    QButtonGroup *m_segments = nullptr;
    QWidget *m_newsletterView = nullptr;
    QAbstractButton *m_jaImageView = nullptr;
    void showFirstStepImage();
    void keepPaneWidth();
};
