#pragma once

#include "ledgers/allowanceledger.h"

#include <QObject>
#include <QDialog>
#include <QPointer>

class AddController;
class ControllerTree;
#include "ledgers/ledgerpdfwindow.h"
class QAction;
class QComboBox;

class QLabel;
class QWidget;
class Settings;

// The depreciation window and its add sheet: thin over AllowanceLedger.
class AllowanceController : public QObject
{
    Q_OBJECT

public:
    AllowanceController(ControllerTree &controllers, Settings &settings, AddController &entries,
                        QWidget *mainWindow);
    ~AllowanceController() override;

    // allowanceButton opens the window.
    QAction *openAction() const { return m_openAction; }
    QWidget *window();
    QDialog *addSheet() const { return m_addSheet; }
    LedgerPdfWindow *printWindow() const { return m_printWindow; }
    const AllowanceLedger::Calculation &calculation() const { return m_calculation; }

    // How long after adding the compensation entry is booked, in milliseconds.
    static constexpr int compensationDelay = 100;

public Q_SLOTS:
    void openAllowanceWindow();
    void openAllowanceAddSheet();
    void doTheAllowanceCalculation();
    void cancelAllowanceAddSheet();
    void addAllowanceItem();
    void createNewItemFromAllowance();
    void deleteAllowanceItem();
    void printAllowances();
    void exportAllowances();

private:
    void openAddSheet();
    void calculateVoid();
    void createCompensationItem(const AllowanceLedger::Compensation &compensation);
    void buildAddSheet();
    void showCalculation();
    // The useful life and the first-year rule the sheet shows: the settings take them only when
    // the asset is added.
    qint64 chosenYears() const;
    qint64 chosenRule() const;

    ControllerTree &m_controllers;
    Settings &m_settings;
    AddController &m_entries;
    QWidget *m_mainWindow;
    QAction *m_openAction;
    QPointer<QWidget> m_window;
    QPointer<QDialog> m_addSheet;
    QPointer<LedgerPdfWindow> m_printWindow;
    QComboBox *m_lifePopup = nullptr;
    QComboBox *m_rulePopup = nullptr;
    QLabel *m_values = nullptr;
    AllowanceLedger::Calculation m_calculation;
    // The entry and period the sheet was opened for.
    ItemPtr m_sheetEntry;
    ThelistPtr m_sheetPeriod;
};
