#pragma once

#include "entries/entrysession.h"
#include "entries/yearsandperiods.h"

#include <QObject>
#include <QPointer>

class CalculatorPopup;
class ControllerTree;
class EntryWindow;
class ExportController;
class LabelWindow;
class QAction;
class QWidget;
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
    // deleteList, addItem, editItem, duplicateItem, deleteItem, editRates; and the two hidden
    // attachment refreshes changeYearFilesButton and changeFilesButton, which the attachment lists
    // hear.
    QList<QAction *> actions() const { return m_actions; }
    QAction *action(const QString &name) const;

    EntryWindow *entryWindow();
    CalculatorPopup *calculator() const;
    QWidget *yearWindow();
    QWidget *listWindow();
    QWidget *ratesWindow();
    const EntrySession &session() const { return m_session; }
    // The period export, whose sheet actions this controller forwards.
    void setExportController(ExportController *controller);

public Q_SLOTS:
    void addYear();
    void editYear();
    void deleteYear();
    void addList();
    void editList();
    void editRates();
    void deleteList();

    void addItem();
    void editItem();
    void closeItemSheet();
    void cancelItemSheet();
    void duplicateItem();
    void deleteItem();
    void selectNext();
    void selectPrevious();
    void switchChanged();
    void changeTaxTag(int tag);
    void openSplitWindow();
    void splitAction();
    void setToday();
    void validateAccountTitle();
    void validateAccountNumber();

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
    void step(bool forward);
    // Writes the account's presets into the open entry and shows them.
    void applyAccount(const RecordPtr &account);
    void refuse(const QString &message);
    // Tells the title suggestions of the open entry's title.
    void postTitle();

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
    QPointer<ExportController> m_export;
};
