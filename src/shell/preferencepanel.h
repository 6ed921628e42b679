#pragma once

#include <QMainWindow>

class ClientPane;
class KolvarAppDelegate;
class QActionGroup;
class QDockWidget;
class QStackedWidget;

// The preferences window: eight panes, one at a time, chosen in its toolbar. Switching resizes
// the window to the pane and keeps its top edge where it is.
class QXPreferencePanel : public QMainWindow
{
    Q_OBJECT

public:
    enum Pane { General, Data, Categories, Accounts, Templates, Account, Taxes, Datev, PaneCount };

    explicit QXPreferencePanel(KolvarAppDelegate *delegate, QWidget *parent = nullptr);

    // Shows the pane of the tag (0 to 7, the pane table); other tags find no pane.
    void changePanes(int tag);
    void firstPane();
    // "Allgemein", "Kategorien", "Konten", "Vorlagen": the pane, its item, then the window
    // centred in front.
    void selectTab1();
    void selectTab2();
    void selectTab3();
    void selectTab4();
    // "Benutzer" without showing the window.
    void selectBenutzer();
    // The preferences command: the help drawer when the setting asks for it, then the window.
    void showPrefs();

    int currentPane() const;
    QString currentPaneTitle() const;
    QWidget *pane(int tag) const;
    ClientPane *clientPane() const { return m_clientPane; }
    QDockWidget *helpDrawer() const { return m_helpDrawer; }

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void showPane(int tag, bool selectItem);
    // Fits the window to the pane again when that pane is shown and wants more room.
    void refitShownPane(int tag);
    void selectAndShow(int tag);
    // Places the window where it was left and keeps its frame within its screen's free area.
    void placeOnScreen();
    // The free area of the window's screen for its inner rectangle (the window manager's frame
    // taken off where it is known).
    QRect freeArea() const;
    QWidget *makeGeneralPane();
    QWidget *makeDataPane(KolvarAppDelegate *delegate);
    QWidget *makeAccountsPane(KolvarAppDelegate *delegate);
    QWidget *makeTaxesPane();
    QWidget *makeDatevPane();

    QStackedWidget *m_stack;
    QActionGroup *m_items;
    QList<QWidget *> m_panes;
    QList<QSize> m_paneSizes;
    ClientPane *m_clientPane;
    QDockWidget *m_helpDrawer;
};
