/*
 * Builds a form whose widgets are bound to the delegate's client controller, so edits go through
 * the bindings and there is no save or cancel step. Closing the dialog triggers
 * changeCurrentClient() on the delegate, which must outlive the dialog's use.
 */
#include "app/clientdialog.h"

#include "app/kolvarappdelegate.h"
#include "model/recordkeys.h"
#include "platform/binder.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

ClientDialog::ClientDialog(KolvarAppDelegate *delegate, QWidget *parent)
    : QDialog(parent)
    , m_company(new QLineEdit)
{
    setWindowTitle(tr("Benutzer"));
    setObjectName(QStringLiteral("clientDialog"));
    ListController *clients = delegate->clientController();

    auto *form = new QFormLayout;
    // Binds first and then adds the row. The widgets start without a parent; the dialog takes
    // ownership once the form is part of its layout.
    auto field = [&](QWidget *widget, const QString &label, const QString &key, Value::Kind kind) {
        Binder::bind(widget, clients, key, kind);
        form->addRow(label, widget);
    };
    m_company->setObjectName(QStringLiteral("newClientField"));
    field(m_company, tr("Firma:"), ClientKey::company, Value::Kind::Text);
    field(new QLineEdit, tr("Steuernummer:"), ClientKey::taxNumber, Value::Kind::Text);
    field(new QLineEdit, tr("ELSTER-Nummer:"), ClientKey::elsterNumber, Value::Kind::Text);
    auto *kind = new QSpinBox;
    // Set before the binding, since a spin box clamps values to its range and its default upper
    // limit is 99.
    kind->setRange(0, 9);
    field(kind, tr("Versteuerungsart:"), ClientKey::taxationKind, Value::Kind::Int);
    field(new QLineEdit, tr("DATEV-Beraternummer:"), ClientKey::datevConsultantNumber,
          Value::Kind::Text);
    field(new QLineEdit, tr("DATEV-Mandantennummer:"), ClientKey::datevClientNumber,
          Value::Kind::Text);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role and so emits rejected. Closing a visible dialog rejects
    // it, which emits finished, as the Escape key does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The prints and exports read the master data from the settings: copy it over once the
    // dialog is closed, as after every change of the client selection.
    connect(this, &QDialog::finished, delegate, &KolvarAppDelegate::changeCurrentClient);
}

// Also serves a dialog that is already open: show() alone would not bring it to the front, hence
// raise() and activateWindow().
void ClientDialog::showForEditing()
{
    show();
    raise();
    activateWindow();
    m_company->setFocus();
    m_company->selectAll();
}
