#pragma once

#include <QWidget>

class ListController;
class QLineEdit;
class QTableView;

// A search field over one of the client's lists and the list it narrows. A double click on a
// row, or Return on a selected row, chooses it. The filter goes when the list is hidden, so the
// list's other views never stay narrowed by a field nobody sees.
class SearchList : public QWidget
{
    Q_OBJECT

public:
    // `name` prefixes the object names of the field and the table ("account" gives
    // "accountSearchField" and "accountSearchTableView").
    SearchList(ListController *controller, const QString &name, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_field; }
    QTableView *table() const { return m_table; }

Q_SIGNALS:
    // A record was chosen; it is the controller's selection.
    void chosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void choose();
    void clearSearch();

    ListController *m_controller;
    QLineEdit *m_field;
    QTableView *m_table;
};
