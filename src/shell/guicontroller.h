#pragma once

#include <QObject>
#include <QPointer>

#include "shell/feedbackcontroller.h"

class AddController;
class MainWindow;
class QDialog;
class QFrame;
class QLineEdit;
class QMenu;
class QTextBrowser;
class QToolButton;
class QWidget;
class QXLinkButton;
class SubscribeForm;
class WelcomeSheet;

// The main window's controller: the welcome sheet and its assistant, the popovers of the
// entries, the help, documents, about, feedback and newsletter windows and the web links.
class GUIController : public QObject
{
    Q_OBJECT

public:
    explicit GUIController(MainWindow *window);
    ~GUIController() override;

    WelcomeSheet *welcomeSheet() const { return m_welcome; }
    // The entry controller decides at start between the welcome sheet and the first-steps menu,
    // asks for the multi popover's pages from its entry window and makes its search lists.
    void setEntryController(AddController *entries);
    // The pop-up button of the first steps and its menu: the four help sheets.
    QToolButton *stepsButton() const { return m_stepsButton; }
    QMenu *firstStepsMenu() const { return m_stepsMenu; }
    void showFirstStepsMenu();
    QToolButton *searchButton() const { return m_searchButton; }
    QLineEdit *searchField() const { return m_searchField; }
    QWidget *helpWindow();
    QWidget *docWindow();
    FeedbackController *feedbackController() const { return m_feedback; }
    QWidget *newsletterWindow() const { return m_newsletter; }
    QWidget *aboutWindow() const { return m_about; }
    QWidget *openPopover() const;

    // The main window's set-up: first-start groups, the windows centred the very first time.
    void awakeFromNib();
    void showWelcome();
    // The welcome sheet at start, or the first-steps menu, as the settings and an opened import
    // file decide.
    void showWelcomeAtStart();
    void quitApp();

    void showInfoPopover();
    void showAttachmentPopover();
    // The multi popover of the view the tag names, next to `anchor`.
    void showMultiPopOver(int tag, QWidget *anchor);
    void showSearchPopover();

    void showAbout();
    void toggleHelp();
    void toggleDocs();
    void showFeedback();
    void openNewsletter();
    // The start-up's offer to subscribe; only where there is a web address to subscribe at.
    void showSubscribePanel();
    QWidget *subscribePanel() const { return m_subscribePanel; }
    void showIBookWindow();
    void openManualSafari();
    // One of the four plain sheets: "first", "assi", "account", "entry".
    void openSheet(const QString &name);
    void closeSheet();
    // The first-steps sheet, centred and in front.
    void showFirstPanel();

    void buildHelpMenu(QMenu *menu);
    // An item that opens a web page: disabled, with a tooltip saying why, while `webBaseURL`
    // holds no usable address; follows the setting.
    void addWebItem(QAction *action);
    void addWebItem(QWidget *button);
    // A link to the page at `path` under `webBaseURL`, off like the other web items without it.
    void addWebLink(QXLinkButton *link, const QString &path);

private:
    // The width of the help window's page list.
    static constexpr int paneWidth = 184;

    QFrame *newPopover(const QString &name);
    // Shows `popover` by `anchor` (global coordinates): below it, else above, on screen.
    void showPopoverAt(QFrame *popover, const QRect &anchor);
    void searchTextChanged(const QString &text);

    MainWindow *m_window;
    QPointer<AddController> m_entries;
    WelcomeSheet *m_welcome;
    QToolButton *m_stepsButton;
    QMenu *m_stepsMenu;
    QToolButton *m_searchButton;
    QLineEdit *m_searchField;
    QPointer<QFrame> m_popover;
    QPointer<QFrame> m_searchPopover;
    QPointer<QWidget> m_helpWindow;
    QPointer<QWidget> m_docWindow;
    QPointer<QWidget> m_about;
    QPointer<FeedbackController> m_feedback;
    QPointer<QWidget> m_newsletter;
    QPointer<QWidget> m_subscribePanel;
    QPointer<QDialog> m_sheet;
    QList<QPointer<QObject>> m_webItems;
    void updateWebItems();
};
