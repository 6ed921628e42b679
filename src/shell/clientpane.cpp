/*
 * Builds a list and a form over one shared list controller, so the row chosen in the list decides
 * which record the fields edit. The local helper field() binds an editor to a record key, adds its
 * row and hooks line edits to the delegate. The check box goes to a setting instead of a record,
 * and the two buttons call the delegate directly.
 */
#include "shell/clientpane.h"

#include "app/kolvarappdelegate.h"
#include "export/datevinput.h"
#include "model/recordkeys.h"
#include "platform/binder.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

ClientPane::ClientPane(KolvarAppDelegate *delegate, QWidget *parent)
    : QWidget(parent)
    , m_company(new QLineEdit)
    , m_clients(new QListView)
{
    setObjectName(QStringLiteral("accountView"));
    ListController *clients = delegate->clientController();
    Binder::attachView(m_clients, clients);
    // Double-clicking a row must not open an editor; a client's name is changed in the form.
    m_clients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_clients->setObjectName(QStringLiteral("clientsView"));

    auto *form = new QFormLayout;
    // Captures by reference, so this helper may be called only while the constructor runs.
    auto field = [&](QWidget *widget, const QString &label, const QString &key, Value::Kind kind) {
        Binder::bind(widget, clients, key, kind);
        form->addRow(label, widget);
        // The prints and exports read the master data from the settings: copy it over once
        // an edit is done, as after every change of the client selection.
        if (auto *line = qobject_cast<QLineEdit *>(widget))
            connect(line, &QLineEdit::editingFinished, delegate,
                    &KolvarAppDelegate::changeCurrentClient);
    };
    m_company->setObjectName(QStringLiteral("newClientField"));
    field(m_company, tr("Firma:"), ClientKey::company, Value::Kind::Text);
    field(new QLineEdit, tr("Steuernummer:"), ClientKey::taxNumber, Value::Kind::Text);
    field(new QLineEdit, tr("ELSTER-Nummer:"), ClientKey::elsterNumber, Value::Kind::Text);
    auto *kind = new QSpinBox;
    kind->setRange(0, 9);
    field(kind, tr("Versteuerungsart:"), ClientKey::taxationKind, Value::Kind::Int);
    // Digits only, as many as DATEV takes: it refuses a batch over anything else in them.
    auto *consultant = new QLineEdit;
    consultant->setObjectName(QStringLiteral("datevConsultantNumber"));
    // The validator belongs to the line edit and goes with it. It also holds back editingFinished
    // while the number is incomplete, so the delegate is not called for a half-typed one.
    consultant->setValidator(DatevInput::consultantNumberValidator(consultant));
    field(consultant, tr("DATEV-Beraternummer:"), ClientKey::datevConsultantNumber,
          Value::Kind::Text);
    auto *clientNumber = new QLineEdit;
    clientNumber->setObjectName(QStringLiteral("datevClientNumber"));
    clientNumber->setValidator(DatevInput::clientNumberValidator(clientNumber));
    field(clientNumber, tr("DATEV-Mandantennummer:"), ClientKey::datevClientNumber,
          Value::Kind::Text);

    auto *multiple = new QCheckBox(tr("Mit mehreren Benutzern arbeiten"));
    multiple->setObjectName(QStringLiteral("prefsUseMultipleAccounts"));
    // Bound to the settings, so its state does not change with the selected client.
    Binder::bindSetting(multiple, QStringLiteral("prefsUseMultipleAccounts"), Value::Kind::Bool);

    auto *create = new QPushButton(tr("Neuer Benutzer"));
    create->setObjectName(QStringLiteral("createClientButton"));
    connect(create, &QPushButton::clicked, delegate, &KolvarAppDelegate::createClient);
    auto *remove = new QPushButton(tr("Benutzer löschen …"));
    connect(remove, &QPushButton::clicked, delegate, &KolvarAppDelegate::deleteClient);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(create);
    buttons->addWidget(remove);
    buttons->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(m_clients, 1);
    left->addLayout(buttons);
    auto *right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(multiple);
    right->addStretch();
    // Installing the layout on the pane makes the widgets created above without a parent its
    // children.
    auto *layout = new QHBoxLayout(this);
    // Widths are shared 2 to 3: of 640 pixels, leaving out margins and spacing, about 256 go to
    // the list and 384 to the form.
    layout->addLayout(left, 2);
    layout->addLayout(right, 3);
    resize(640, 340);
}

void ClientPane::focusCompany()
{
    m_company->setFocus();
    m_company->selectAll();
}
