#pragma once

#include <QObject>
#include <QPointer>

class Drawer;
class EntryWindow;
class ListController;
class MATrackingViewSidebar;
class QPushButton;
class QToolButton;
class QVariantAnimation;
class QWidget;
class QXSplitView;
class Settings;

// What the entry window holds around its fields: the left pane with the templates (a hover
// sidebar in a split view), the inspector on its right (note and DATEV data; the window is
// 900 wide with it, 684 without), the date drawer with its calendar and the help drawer, and
// the buttons that show them. Installed once over a built window: its layout becomes the
// split view's right side.
class EntryPanes : public QObject
{
    Q_OBJECT

public:
    // Settings (bool): the inspector is shown; open the date drawer with every new entry; open
    // the help drawer with the window; the side view fully opaque.
    static inline const QString itemInspectorVisibleKey = QStringLiteral("itemInspectorVisible");
    static inline const QString alwaysShowDateDrawerKey = QStringLiteral("prefsAlwaysShowDateDawer");
    static inline const QString alwaysShowHelpDrawerKey =
        QStringLiteral("prefsAlwaysShowItemHelpDawer");
    static inline const QString alwaysShowProViewKey = QStringLiteral("alwaysShowProView");

    // `templateList` is the search list of the templates the left pane shows.
    EntryPanes(EntryWindow *window, ListController *items, Settings &settings,
               QWidget *templateList);

    QXSplitView *itemSplitView() const { return m_splitView; }
    MATrackingViewSidebar *trackingView() const { return m_trackingView; }
    QWidget *inspector() const { return m_inspector; }
    QToolButton *itemSplitViewAnimationButton() const { return m_paneButton; }
    QToolButton *inspectorButton() const { return m_inspectorButton; }
    QToolButton *itemHelpButton() const { return m_helpButton; }
    QToolButton *dateDrawerButton() const { return m_dateButton; }
    QPushButton *datevButton() const { return m_datevButton; }
    Drawer *dateDrawer() const { return m_dateDrawer; }
    Drawer *itemHelpDrawer() const { return m_helpDrawer; }
    // The width of the left pane: 1 collapsed, 215 shown, between the two while it moves.
    int paneWidth() const { return m_paneWidth; }
    // How long the left pane and the inspector take to open or close.
    static constexpr int moveMilliseconds = 350;

    // The page of the multi popover with the entry's DATEV data.
    static constexpr int datevPage = 47;

public Q_SLOTS:
    // Widens the window to show the inspector or narrows it to hide it, moving its right edge
    // over a moment, and remembers which.
    void toggleInspector();
    void animateInspectorButton();
    // Opens or closes the left pane over a moment; then the template search (shown) or the
    // account field (hidden) is selected.
    void animateItemSplitView();
    void setItemSplitViewButtonState();
    // The side view at 1.0 with `alwaysShowProView`, else 0.3, then redrawn.
    void toggleTrackingViewAlpha();
    // The window opens on an entry: the side view's opacity, the date drawer for a new entry
    // and the help drawer as the settings ask (`withHelp` false: never).
    void entryOpened(bool isNew, bool withHelp = true);
    void closeDrawers();

Q_SIGNALS:
    void multiPopoverRequested(int tag, QWidget *anchor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyWidth(int width);
    void setWindowWidth(int width);
    void setPaneWidth(int width);
    void paneMoved();
    void placeDateButton();

    QPointer<EntryWindow> m_window;
    ListController *m_items;
    Settings &m_settings;
    QWidget *m_templateList;
    QXSplitView *m_splitView;
    MATrackingViewSidebar *m_trackingView;
    QWidget *m_inspector;
    QToolButton *m_paneButton;
    QToolButton *m_inspectorButton;
    QToolButton *m_helpButton;
    QToolButton *m_dateButton;
    QPushButton *m_datevButton;
    Drawer *m_dateDrawer;
    Drawer *m_helpDrawer;
    int m_paneWidth;
    QVariantAnimation *m_paneMove;
    QVariantAnimation *m_inspectorMove;
    bool m_pendingDate = false;
    bool m_pendingHelp = false;
};
