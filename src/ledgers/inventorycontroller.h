#pragma once

#include "ledgers/inventoryledger.h"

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

// The inventory window and its two sheets: thin over InventoryLedger.
class InventoryController : public QObject
{
    Q_OBJECT

public:
    InventoryController(ControllerTree &controllers, Settings &settings, QWidget *mainWindow);
    ~InventoryController() override;

    // inventoryButton opens the window.
    QAction *openAction() const { return m_openAction; }
    QWidget *window();
    QDialog *itemAddSheet() const { return m_itemAddSheet; }
    QDialog *directAddSheet() const { return m_directAddSheet; }
    LedgerPdfWindow *printWindow() const { return m_printWindow; }
    CategorySuggestions &suggestions() { return m_suggestions; }
    // Asked before the selected entry is taken over; false stops the take-over. The entry
    // window stores an open new entry here, so the ledger reads its calculated amounts.
    void setBeforeTakeOver(std::function<bool()> check) { m_beforeTakeOver = std::move(check); }

    // Every ending of the program cancels an open sheet before the save, so an item never
    // confirmed is not stored.
    void endSheets();
    // Called right before a save captures the tree: takes the items of open sheets, which are
    // not confirmed yet, out of their lists, and returns what puts them back (empty for
    // nothing). So no save, the autosave included, writes an item its sheet may still drop.
    std::function<void()> setAsideUnstored();

    // How long after start the categories are gathered, in milliseconds.
    static constexpr int suggestionsDelay = 3000;

public Q_SLOTS:
    void loadSuggestionsNF();
    void showInventoryWindow();
    void openItemAddWindow();
    void itemAddAction();
    void cancelItemAddWindow();
    void openDirectAddWindow();
    void directAddAction();
    void cancelDirectAddWindow();
    void deleteItem();
    void printInventory();
    void exportInventory();

private:
    // The controls of a sheet the controller reads, what the open sheet made and the entry it
    // was taken over from.
    struct SheetFields
    {
        QComboBox *combo = nullptr;
        QLineEdit *date = nullptr;
        QLineEdit *gross = nullptr;
        QLineEdit *net = nullptr;
        QPushButton *ok = nullptr;
        InventoryItemPtr item;
        ItemPtr entry;
        // The list the item was added to, the client's inventory as the sheet opened.
        RecordList<InventoryItem> list;
    };
    // The list the inventory controller shows now.
    RecordList<InventoryItem> currentList() const;
    QDialog *makeSheet(QWidget *parent, const QString &name, SheetFields &fields, bool taken);
    // Shows the day of the sheet's item.
    void showSheetDate(SheetFields &fields);
    // Whether the typed day and prices read; OK stays off until they do.
    bool sheetRead(const SheetFields &fields) const;
    void updateOk(SheetFields &fields);
    void learnCategory(const InventoryItemPtr &item);
    // "OK": the item stays and the sheet closes.
    void confirmSheet(QDialog *sheet, SheetFields &fields);
    // Every other closing of the sheet (its "Abbrechen", Esc, the title bar's close, the end of
    // the program) takes out the item it made.
    void dropSheetItem(SheetFields &fields);

    ControllerTree &m_controllers;
    Settings &m_settings;
    QWidget *m_mainWindow;
    QAction *m_openAction;
    CategorySuggestions m_suggestions;
    QPointer<QWidget> m_window;
    QPointer<QDialog> m_itemAddSheet;
    QPointer<QDialog> m_directAddSheet;
    QPointer<LedgerPdfWindow> m_printWindow;
    SheetFields m_itemFields;
    SheetFields m_directFields;
    std::function<bool()> m_beforeTakeOver;
};
