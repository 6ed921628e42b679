#pragma once

#include <QWidget>

class KolvarAppDelegate;
class QLineEdit;
class QListView;

// The preferences pane "Benutzer": the clients, the master data of the selected one (company,
// tax and ELSTER numbers, taxation kind, DATEV numbers) written into it as it is typed, and
// whether one works with several clients.
class ClientPane : public QWidget
{
    Q_OBJECT

public:
    explicit ClientPane(KolvarAppDelegate *delegate, QWidget *parent = nullptr);

    // The company name selected, ready to be typed over.
    void focusCompany();

    QLineEdit *companyField() const { return m_company; }
    QListView *clientsView() const { return m_clients; }

private:
    QLineEdit *m_company;
    QListView *m_clients;
};
