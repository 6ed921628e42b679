#pragma once

#include <QDialog>

class KolvarAppDelegate;
class QComboBox;
class QStackedWidget;
class QTableView;
class ListController;

// The welcome sheet of the main window: the welcome page, or the set-up assistant, which loads
// a chart of accounts and takes the first accounts and categories.
class WelcomeSheet : public QDialog
{
    Q_OBJECT

public:
    WelcomeSheet(KolvarAppDelegate *delegate, QWidget *mainWindow);

    bool isOnAssistant() const;
    QComboBox *chartChooser() const { return m_charts; }
    QTableView *accountsView() const { return m_accounts; }
    QTableView *categoriesView() const { return m_categories; }

    // Opens on the welcome page, window-modal on the main window.
    void showWelcome();
    void selectAssi();
    void finishAssi();
    void closeWelcomeSheet();
    void loadAccountsSetup(int tag);
    void addAccountSetup();
    void addGroupSetup();

Q_SIGNALS:
    void quitRequested();

private:
    QWidget *makeWelcomePage();
    QWidget *makeAssistantPage();

    KolvarAppDelegate *m_delegate;
    QStackedWidget *m_pages;
    QComboBox *m_charts = nullptr;
    QTableView *m_accounts = nullptr;
    QTableView *m_categories = nullptr;
    ListController *m_groups;
};
