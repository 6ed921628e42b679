#pragma once

#include <QDialog>

class EntrySearchFilter;
class ListController;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

// The search over every entry of every year: a search field above the table of the entries;
// a double click opens the entry's detail dialog on top.
class SearchDialog : public QDialog
{
    Q_OBJECT

public:
    SearchDialog(ListController *entries, QWidget *parent);

    QLineEdit *searchField() const { return m_searchField; }
    QTableView *searchTableView() const { return m_table; }
    QProgressBar *searchIndicator() const { return m_indicator; }
    EntrySearchFilter *filter() const { return m_filter; }
    QPushButton *closeButton() const { return m_closeButton; }
    QDialog *detailWindow() const { return m_detail; }
    QPushButton *revealButton() const { return m_revealButton; }
    QPushButton *openButton() const { return m_openButton; }

    // Fills the detail dialog's fields from the list's first selected entry.
    void showDetails();

private:
    ListController *m_entries;
    EntrySearchFilter *m_filter;
    QLineEdit *m_searchField;
    QTableView *m_table;
    QProgressBar *m_indicator;
    QPushButton *m_closeButton;
    QDialog *m_detail;
    QLabel *m_detailText;
    QPushButton *m_revealButton;
    QPushButton *m_openButton;
};
