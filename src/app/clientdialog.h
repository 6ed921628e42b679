#pragma once

#include <QDialog>

class KolvarAppDelegate;
class QLineEdit;

// The master data of the selected client: company, tax and ELSTER numbers, taxation kind and
// the DATEV numbers, written into the client as they are typed.
class ClientDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ClientDialog(KolvarAppDelegate *delegate, QWidget *parent = nullptr);

    // Shows the dialog with the company name selected, ready to be typed over.
    void showForEditing();

    QLineEdit *companyField() const { return m_company; }

private:
    QLineEdit *m_company;
};
