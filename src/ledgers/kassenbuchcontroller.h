#pragma once

#include "model/cashbook.h"
#include "model/item.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>

class ControllerTree;
#include "ledgers/ledgerpdfwindow.h"
class QAction;
class QComboBox;

class QLineEdit;
class QPushButton;
class QWidget;
class Settings;

// The cash book window and its three sheets: thin over CashBookLedger.
class KassenbuchController : public QObject
{
    Q_OBJECT

public:
    KassenbuchController(ControllerTree &controllers, Settings &settings, QWidget *mainWindow);
    ~KassenbuchController() override;

    // kassenBuchButton opens the window; addCashBookItem takes the selected entry over.
    QAction *openAction() const { return m_openAction; }
    QAction *takeOverAction() const { return m_takeOverAction; }

    QWidget *window();
    QDialog *takeOverSheet() const { return m_takeOverSheet; }
    QDialog *depositSheet() const { return m_depositSheet; }
    QDialog *newBookSheet() const { return m_newBookSheet; }
    LedgerPdfWindow *printWindow() const { return m_printWindow; }
    // Asked before the selected entry is taken over; false stops the take-over. The entry
    // window stores an open new entry here, so the ledger reads its calculated amounts.
    void setBeforeTakeOver(std::function<bool()> check) { m_beforeTakeOver = std::move(check); }

public Q_SLOTS:
    void openKassenbuch();
    void openAddCashBookItem();
    void addCashBookItem();
    void cancelItemSheet();
    void openBareinzahlung();
    void addBareinzahlung();
    void cancelBareinzahlung();
    void addCashBook();
    void closeAddCashBook();
    void cancelAddCashBook();
    void deleteCashBook();
    void deleteCashBookItem();
    void printKassenbuch();
    void exportKassenbuch();

private:
    CashbookPtr selectedBook() const;
    void checkPossibillity();
    QDialog *makeSheet(QWidget *parent, const QString &title);

    ControllerTree &m_controllers;
    Settings &m_settings;
    QWidget *m_mainWindow;
    QAction *m_openAction;
    QAction *m_takeOverAction;
    QPointer<QWidget> m_window;
    QPointer<QDialog> m_takeOverSheet;
    QPointer<QDialog> m_depositSheet;
    QPointer<QDialog> m_newBookSheet;
    QPointer<LedgerPdfWindow> m_printWindow;
    QLineEdit *m_kontoField = nullptr;
    QComboBox *m_yearPopup = nullptr;
    QPushButton *m_depositOk = nullptr;
    QLineEdit *m_depositDate = nullptr;
    QPushButton *m_newBookOk = nullptr;
    // What the take-over sheet was opened for.
    CashbookPtr m_sheetBook;
    ItemPtr m_sheetEntry;
    std::function<bool()> m_beforeTakeOver;
};
