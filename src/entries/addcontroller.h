#pragma once

#include "platform/uitext.h"

#include "entries/entrysession.h"
#include "entries/yearsandperiods.h"

#include <QObject>
#include <QPointer>

class ArrayControllerTab;
class CalculatorPopup;
class ControllerTree;
class EntryPanes;
class EntryWindow;
class ExportController;
class LabelWindow;
class QAbstractItemModel;
class QAction;
class QWidget;
class RMBlurredView;
class RowDrag;
class Settings;

// The entry window's controller, and the years and periods: a slot per action, thin over the
// entry session and the year and period commands. Created beside the main window, whose menus
// and toolbar trigger its actions.
class AddController : public QObject
{
    Q_OBJECT

public:
    AddController(ControllerTree &controllers, Settings &settings, QWidget *window);
    ~AddController() override;

    // The feature actions, by object name: addYear, editYear, deleteYear, addList, editList,
    // deleteList, addItem, editItem, duplicateItem, deleteItem, editRates, addAccount, addGroup,
    // addTemplate, makeTemplateFromItem; and the two hidden attachment refreshes
    // changeYearFilesButton and changeFilesButton, which the attachment lists hear.
    QList<QAction *> actions() const { return m_actions; }
    QAction *action(const QString &name) const;

    EntryWindow *entryWindow();
    // The entry window's left pane, inspector and drawers.
    EntryPanes *entryPanes();
    CalculatorPopup *calculator() const;
    QWidget *yearWindow();
    QWidget *listWindow();
    QWidget *ratesWindow();

    // The client's lists that the add actions add to.
    enum class List { Groups, Accounts, Templates };
    const EntrySession &session() const { return m_session; }
    // The period export, whose sheet actions this controller forwards.
    void setExportController(ExportController *controller);
    // The titles the title field suggests (the delegate's title suggestions).
    void setTitleSuggestions(QAbstractItemModel *titles);

    // Before a ledger takes over the selected entry: a new entry open in the window is stored as
    // "Sichern" does, so the take-over reads its calculated amounts. False when the store was
    // refused (its message shown) or its date is to be changed; the take-over then stops.
    bool storeOpenNewEntry();
    // Asked by a quit the user started, and before the database is replaced: with unsaved
    // changes in the open entry, whether to store them, drop them or stay (`stay` names that
    // button). False to stay, the entry window in front with the keyboard (also when storing was
    // refused, or "Datum ändern" was chosen for a date outside the period).
    bool mayQuit(const UiText &stay = UiText("Nicht beenden"));
    // A file was copied into the documents folder for `entry`; a new entry cancelled takes it
    // along.
    void noteAttachmentCopy(const RecordPtr &entry, const QString &storedPath);
    // For a save about to capture the data tree: the open entry as last stored (see
    // EntrySession::setAsideUnstored); the call returned puts the window's work back.
    std::function<void()> setAsideUnstored() { return m_session.setAsideUnstored(); }

    // The row drags of the lists; the periods' takes entries dropped on a period.
    RowDrag *clientDrag() const { return m_clientDrag; }
    RowDrag *yearDrag() const { return m_yearDrag; }
    ArrayControllerTab *periodDrag() const { return m_periodDrag; }
    RowDrag *accountDrag() const { return m_accountDrag; }
    RowDrag *groupDrag() const { return m_groupDrag; }
    RowDrag *templateDrag() const { return m_templateDrag; }

    // A search list over the accounts, categories or templates whose choice applies to the open
    // entry; the main window's multi popover hosts it.
    QWidget *makeSearchList(List list, QWidget *parent = nullptr);

    // The blurred overlay of the main window and the field that takes the focus under it.
    void setOverlay(RMBlurredView *overlay, QWidget *firstResponder, QWidget *itemsTable);
    // The percent text of a rate: "19 %", "7.5 %"; no number gives the empty text.
    static QString percentStringFromNumber(const Value &number);

Q_SIGNALS:
    // A record was added to a list (and selected): the window showing that list starts editing
    // its first column, so the user names it at once.
    void listRecordAdded(AddController::List list, const RecordPtr &record);
    // The welcome sheet or the first-steps menu is due; the main window shows it.
    void welcomeSheetRequested();
    void firstStepsMenuRequested();
    // The entry window asks for a page of the main window's multi popover beside `anchor`.
    void multiPopoverRequested(int tag, QWidget *anchor);

public Q_SLOTS:
    void addYear();
    void editYear();
    void deleteYear();
    void addList();
    void editList();
    void editRates();
    void deleteList();
    // A quit leaves the year and period windows as Esc does.
    void leaveLabelWindows();

    void addItem();
    void editItem();
    void closeItemSheet();
    void cancelItemSheet();
    void duplicateItem();
    void deleteItem();
    void selectNext();
    void selectPrevious();
    // Ends the open entry as the window's close button, Esc and quitting do: a new entry that
    // was never stored is removed, an edited one gets back what it held when it was opened.
    void endOpenEntry();
    void selectExpense();
    void selectIncome();
    void switchChanged();
    // Ticking VAT: the first rate while "Steuersatz automatisch setzen" is on; then calculates.
    void setTaxAutomatically();
    void changeTaxTag(int tag);
    void openSplitWindow();
    void splitAction();
    void setToday();
    void validateAccountTitle();
    void validateAccountNumber();

    void addAccount();
    void addGroup();
    void addTemplate();
    void makeTemplateFromItem();
    // Apply the selected category, account or template of the search lists to the open entry.
    void selectGroupSearchSheet();
    void selectAccountSearchSheet();
    void selectTemplateSearchSheet();

    // The welcome sheet, or a moment later the first-steps menu, unless the settings skip them;
    // run once a start has finished.
    void showWelcome();
    void clickStepsButton();
    // Shows the overlay over the main window, which then keeps its size until fadeNewViewOut.
    void fadeNewViewIn();
    void fadeNewViewOut();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void openTabJournalExport();
    void cancelTabJournalExport();
    void closeTabJournalExport();

private:
    QAction *makeAction(const QString &name, const QString &text, void (AddController::*slot)());
    ThelistPtr selectedPeriod() const;
    YearPtr selectedYear() const;
    VatRates rates() const;
    QString sumText() const;
    // Calculates the open entry now and puts the window into the state of its kind.
    void calculateItem();
    void applyState(const VatCalculation::WindowState &state);
    void showEntry(const ItemPtr &item);
    // Sign, sum field and switch as the open entry's kind (chosen or not) says.
    void showKind();
    void step(bool forward);
    // Opens the selected entry as editItem does; false (window closed) when it is refused.
    bool openSelected(const ItemPtr &item);
    // Any change of the entries' selection while the window is open leaves the open entry as
    // stepping does and shows the entry selected.
    void followSelection();
    // Leaves the open entry for another selection: false when the entry was deleted (the window
    // closed) or a new one refused (the message shown, the selection back on it).
    bool leaveFor(const ItemPtr &left);
    // A new entry has to be seen: the entries' filter goes.
    void clearEntriesFilter();
    // Writes the account's presets into the open entry and shows them.
    void applyAccount(const RecordPtr &account);
    void refuse(const QString &message);
    // Tells the title suggestions of the open entry's title.
    void postTitle();
    // "Sichern": validates, calculates and stores the open entry and closes the window; false
    // when refused (the message shown, the window stays open) or when the user chose to change
    // a date outside the period.
    bool storeOpenEntry(bool keepOpen = false);
    // Before another road ends the open entry: its unsaved changes (if any) asked about, to be
    // stored ("Sichern", done here), dropped ("Verwerfen", left to the caller) or kept with the
    // window open (`keepOpen`, the third button). False when kept or storing was refused.
    bool settleChanges(const UiText &keepOpen);
    // Whether the year or period holds the open entry.
    bool holdsOpenEntry(const RecordPtr &record) const;
    // "Jahr löschen …" (`year`) or "Abrechnung löschen …" of the selected record.
    void deleteHolder(bool year);
    // The open entry selected, in its year and period.
    void selectOpenEntry();
    // Before the open entry is stored or left: a date outside the months of its period asks
    // whether to store it anyway. False for "Datum ändern" (the default). `onlyChangedDate`: an
    // entry keeps the date it was opened with without a question.
    bool confirmDate(bool onlyChangedDate);
    // Back to the open entry's date field, after "Datum ändern".
    void showDateField();

    ControllerTree &m_controllers;
    Settings &m_settings;
    QWidget *m_window;
    YearsAndPeriods m_yearsAndPeriods;
    EntrySession m_session;
    QList<QAction *> m_actions;
    QPointer<EntryWindow> m_entryWindow;
    QPointer<LabelWindow> m_yearWindow;
    QPointer<LabelWindow> m_listWindow;
    QPointer<QWidget> m_ratesWindow;
    QPointer<CalculatorPopup> m_calculator;
    RowDrag *m_clientDrag;
    RowDrag *m_yearDrag;
    ArrayControllerTab *m_periodDrag;
    RowDrag *m_accountDrag;
    RowDrag *m_groupDrag;
    RowDrag *m_templateDrag;
    QPointer<RMBlurredView> m_overlay;
    QPointer<QWidget> m_overlayResponder;
    QPointer<QWidget> m_itemsTable;
    void showRateLabels();
    void addTo(List list);
    LabelWindow *labelWindow(bool year);
    // Shows the year (period) window on the selected record, which the opening made or not.
    void openLabelWindow(bool year, bool isNew);
    YearsAndPeriods::LabelEdit m_yearEdit;
    YearsAndPeriods::LabelEdit m_listEdit;
    QPointer<EntryPanes> m_panes;
    QPointer<ExportController> m_export;
    QPointer<QAbstractItemModel> m_titleSuggestions;
    // Where the open entry lives, to tell a deleted entry from one left for another period.
    ThelistPtr m_openPeriod;
    YearPtr m_openYear;
    bool m_following = false; // the controller itself changes the selection
};
