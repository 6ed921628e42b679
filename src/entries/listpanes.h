#pragma once

#include <QWidget>

#include "platform/record.h"

class ListController;
class QLineEdit;
class QPushButton;
class QTableView;
class Settings;

// A list of the client's accounts, categories or templates, edited in place: "+" adds a record
// and starts editing its first column, "−" deletes the selected one after asking (through the
// controller's RowDrag); rows are reordered and copied by dragging. A pane stands alone, so any
// preferences window can host it.
class ListPane : public QWidget
{
    Q_OBJECT

public:
    // `isTemplate`: new records get a template identifier.
    ListPane(ListController *controller, bool isTemplate, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *removeButton() const { return m_remove; }
    ListController *controller() const { return m_controller; }

    // Adds a record and puts its first column into editing with the text selected.
    RecordPtr add();
    // Selects the record and starts editing its first column.
    void startEditing(const RecordPtr &record);
    // The same in any table of the controller: the row found by identity, its first column's
    // editor open with the whole text selected.
    static void startEditing(QTableView *table, ListController *controller,
                             const RecordPtr &record);
    void remove();

private:
    ListController *m_controller;
    bool m_isTemplate;
    QTableView *m_table;
    QPushButton *m_add;
    QPushButton *m_remove;
};

class AccountsPane : public ListPane
{
    Q_OBJECT
public:
    explicit AccountsPane(ListController *accounts, QWidget *parent = nullptr);
};

class GroupsPane : public ListPane
{
    Q_OBJECT
public:
    explicit GroupsPane(ListController *groups, QWidget *parent = nullptr);
};

// The templates with the eight keys they give an entry, each edited in its cell: the kind, the
// account (its number with it), the category and the tag chosen from their lists, the sum
// typed as a German number (anything else beeps and keeps the sum), VAT ticked.
class TemplatesPane : public ListPane
{
    Q_OBJECT
public:
    TemplatesPane(ListController *templates, ListController *accounts, ListController *groups,
                  Settings &settings, QWidget *parent = nullptr);
    // Wide enough for every column whole, so a window that fits its pane shows them all.
    QSize sizeHint() const override;
};

// The three VAT rates. An emptied field removes its rate; a text that is no rate is taken back.
class RatesPane : public QWidget
{
    Q_OBJECT
public:
    explicit RatesPane(Settings &settings, QWidget *parent = nullptr);
    QLineEdit *field(int tag) const;
    // A field for the rate of tag 1 to 3, wherever the rates are set: it shows the stored rate
    // (nothing when none) and follows its changes; leaving it stores what was typed, an emptied
    // field removing the rate; a text that is no rate, or a negative one, beeps and is taken back.
    static QLineEdit *rateField(Settings &settings, int tag);
    // Shows the stored rates again.
    void reload();

private:
    Settings &m_settings;
    QList<QLineEdit *> m_fields;
};
