#pragma once

#include <QWidget>

class ITSwitch;
class ListController;
class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QCompleter;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The entry window: its fields edit the selected entry of the entries controller directly. It
// holds no logic of its own; its buttons are wired by AddController.
class EntryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit EntryWindow(ListController *items, QWidget *parent = nullptr);

    QLineEdit *titleField() const { return m_title; }
    // The receipt number ("Belegnummer", `misc1`) and the invoice number ("Rechnungsnummer",
    // `number`).
    QLineEdit *receiptField() const { return m_receipt; }
    QLineEdit *numberField() const { return m_number; }
    // The date, written "TT.MM.JJJJ"; taken when the field is left or Enter is pressed.
    QLineEdit *dateField() const { return m_date; }
    QLineEdit *accountField() const { return m_account; }
    QComboBox *accountPopUp() const { return m_accountPopUp; }
    QLineEdit *sumField() const { return m_sum; }
    // The line under the sum naming the amount stored when it is not the one typed; hidden
    // otherwise.
    QLabel *sumNote() const { return m_sumNote; }
    QLabel *algebraicField() const { return m_sign; }
    ITSwitch *kindSwitch() const { return m_kindSwitch; }
    // "Ausgabe" and "Einnahme" beside the switch.
    QPushButton *expenseButton() const { return m_expense; }
    QPushButton *incomeButton() const { return m_income; }
    QCheckBox *taxCheck() const { return m_tax; }
    QComboBox *taxTagChooser() const { return m_tag; }
    QCheckBox *unpaidCheck() const { return m_unpaid; }
    QPushButton *storeButton() const { return m_store; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *calculatorButton() const { return m_calculator; }
    // The buttons of the search lists: accounts, categories and templates.
    QPushButton *accountSearchButton() const { return m_accountSearch; }
    QPushButton *groupSearchButton() const { return m_groupSearch; }
    QPushButton *templateButton() const { return m_template; }

    // The pages of the multi popover the search buttons ask for.
    static constexpr int accountsPage = 3;
    static constexpr int categoriesPage = 4;
    static constexpr int templatesPage = 5;

    // Shows the tag of the entry in the chooser without sending a change.
    void showTaxTag(qint64 tag);
    // The rate labels of the chooser ("19 %", "7 %", third rate or nothing).
    void setRateLabels(const QStringList &labels);
    // The titles offered while the title is typed: those starting with the text, whatever the
    // case.
    void setTitleSuggestions(QAbstractItemModel *titles);
    QCompleter *titleCompleter() const { return m_completer; }
    // Shows the date of the selected entry again (after a value was put back).
    void showDate();
    // Takes a date still being typed into the entry (before it is stored or left); false when
    // the text is no date: the alert says so, the date stays as it was and the text as typed.
    bool takeTypedDate();
    // Why the sum field is grey, said when it is clicked or pointed at.
    static QString sumDisabledReason();
    // The alert's text for a date that cannot be read.
    static QString dateRefusal(const QString &typed);

Q_SIGNALS:
    void taxTagChosen(int tag);
    // A search button asks for its page of the multi popover, shown beside `anchor`.
    void multiPopoverRequested(int tag, QWidget *anchor);
    // Enter outside the account field and the open lists: "Sichern".
    void storeRequested();
    // Ctrl+N: "Neu".
    void newRequested();
    // The close button or Esc.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Takes the typed date into the entry. A text that is no date is refused: the entry keeps its
    // date, the field keeps the text; `announce` says why in an alert, else it beeps.
    void takeDate(bool announce);
    // Shows or hides the line under the sum for the text the sum field holds.
    void showSumNote();
    // The height the window's content asks for, as it is now.
    int contentHeight() const;

    ListController *m_items;
    QLineEdit *m_title;
    QLineEdit *m_receipt;
    QLineEdit *m_number;
    QLineEdit *m_date;
    bool m_dateRefused = false;
    bool m_announcingDate = false;
    bool m_returnInAccount = false;
    bool m_returnInDate = false;
    const void *m_dateShownFor = nullptr; // the record whose date the field shows
    QCompleter *m_completer = nullptr;
    QLineEdit *m_account;
    QComboBox *m_accountPopUp;
    QLineEdit *m_sum;
    QLabel *m_sumNote;
    QFormLayout *m_form = nullptr;
    int m_heightWithoutNote = -1; // before the note under the sum took its room
    QLabel *m_sign;
    ITSwitch *m_kindSwitch;
    QPushButton *m_expense;
    QPushButton *m_income;
    QCheckBox *m_tax;
    QComboBox *m_tag;
    QCheckBox *m_unpaid;
    QPushButton *m_store;
    QPushButton *m_cancel;
    QPushButton *m_new;
    QPushButton *m_previous;
    QPushButton *m_next;
    QPushButton *m_calculator;
    QLineEdit *m_group;
    QPushButton *m_accountSearch;
    QPushButton *m_groupSearch;
    QPushButton *m_template;
};
