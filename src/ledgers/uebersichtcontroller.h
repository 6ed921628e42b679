/*
 * Declares the controller that owns the overview action and the lazily built sheet. The read
 * accessors hand out widgets that exist only after generateUebersicht has found at least one
 * period; before that they return null pointers.
 */
#pragma once

#include "ledgers/yearlyoverview.h"

#include <QObject>
#include <QDialog>
#include <QPointer>
#include <array>

class ControllerTree;
class QAction;

class QGroupBox;
class QLabel;
class QProgressBar;
class QWidget;

// The yearly overview sheet: the selected year's months, thin over YearlyOverview.
class UebersichtController : public QObject
{
    Q_OBJECT

public:
    UebersichtController(ControllerTree &controllers, QWidget *mainWindow);
    ~UebersichtController() override;

    // uebersichtBuchButton opens the sheet.
    QAction *openAction() const { return m_openAction; }
    // Null until the sheet is first built.
    QDialog *sheet() const { return m_sheet; }

    struct MonthWidgets
    {
        QGroupBox *box = nullptr;
        QLabel *income = nullptr;
        QLabel *expense = nullptr;
        QLabel *result = nullptr;
        QProgressBar *incomeShare = nullptr;
        QProgressBar *expenseShare = nullptr;
    };
    // Takes the month as 1 to 12; at() throws std::out_of_range for other numbers, such as 0.
    const MonthWidgets &month(int m) const { return m_months.at(m - 1); }
    QLabel *sumE() const { return m_sumE; }
    QLabel *sumA() const { return m_sumA; }
    QLabel *sumG() const { return m_sumG; }

public Q_SLOTS:
    void generateUebersicht();
    void closeUebersicht();
    // Printing the overview is not offered.
    void printUebersicht() {}

private:
    void buildSheet();
    void generate();

    ControllerTree &m_controllers;
    QWidget *m_mainWindow;
    QAction *m_openAction;
    // A QPointer resets itself to null when the dialog is destroyed, for instance together with
    // the main window.
    QPointer<QDialog> m_sheet;
    // Index 0 is January; the pointers inside belong to the sheet's widget tree.
    std::array<MonthWidgets, 12> m_months;
    QLabel *m_sumE = nullptr;
    QLabel *m_sumA = nullptr;
    QLabel *m_sumG = nullptr;
    QProgressBar *m_progress = nullptr;
};
