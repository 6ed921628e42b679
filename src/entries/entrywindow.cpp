#include "entries/entrywindow.h"

#include "controls/itswitch.h"
#include "model/recordkeys.h"
#include "platform/binder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

EntryWindow::EntryWindow(ListController *items, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_title(new QLineEdit)
    , m_number(new QLineEdit)
    , m_date(new QDateEdit)
    , m_account(new QLineEdit)
    , m_accountPopUp(new QComboBox)
    , m_sum(new QLineEdit)
    , m_sign(new QLabel)
    , m_kindSwitch(new ITSwitch)
    , m_tax(new QCheckBox(tr("mit Umsatzsteuer")))
    , m_tag(new QComboBox)
    , m_unpaid(new QCheckBox(tr("offen (nicht bezahlt)")))
    , m_store(new QPushButton(tr("Sichern")))
    , m_cancel(new QPushButton(tr("Abbrechen")))
    , m_new(new QPushButton(tr("Neu")))
    , m_previous(new QPushButton(tr("◀")))
    , m_next(new QPushButton(tr("▶")))
    , m_calculator(new QPushButton(tr("Rechner …")))
    , m_group(new QLineEdit)
    , m_accountSearch(new QPushButton(tr("Konten …")))
    , m_groupSearch(new QPushButton(tr("Kategorien …")))
    , m_template(new QPushButton(tr("Vorlage …")))
{
    setWindowTitle(tr("Posten"));
    setObjectName(QStringLiteral("itemWindow"));
    m_sum->setObjectName(QStringLiteral("sumField"));
    m_title->setObjectName(QStringLiteral("titleField"));
    m_kindSwitch->setObjectName(QStringLiteral("kindSwitch"));
    m_kindSwitch->setFixedSize(52, 26);
    m_date->setCalendarPopup(true);
    m_previous->setToolTip(tr("Vorheriger Posten"));
    m_next->setToolTip(tr("Nächster Posten"));
    m_store->setDefault(true);
    m_group->setObjectName(QStringLiteral("groupField"));
    // A category is chosen from the list, so that entries of one category are spelt alike.
    m_group->setReadOnly(true);
    const std::pair<QPushButton *, int> searchButtons[] = {
        {m_accountSearch, accountsPage}, {m_groupSearch, categoriesPage}, {m_template, templatesPage}};
    for (const auto &[button, tag] : searchButtons) {
        connect(button, &QPushButton::clicked, this,
                [this, button, tag] { Q_EMIT multiPopoverRequested(tag, button); });
    }
    m_accountSearch->setObjectName(QStringLiteral("accountSearchButton"));
    m_groupSearch->setObjectName(QStringLiteral("groupSearchButton"));
    m_template->setObjectName(QStringLiteral("templateButton"));
    for (int tag = 1; tag <= 5; ++tag)
        m_tag->addItem(QString(), tag);
    setRateLabels({});

    Binder::bind(m_title, items, ItemKey::title, Value::Kind::Text);
    Binder::bind(m_number, items, ItemKey::number, Value::Kind::Text);
    Binder::bind(m_date, items, ItemKey::date, Value::Kind::Date);
    Binder::bind(m_group, items, ItemKey::group, Value::Kind::Text);
    // The sum is taken over by the controller when the entry is stored or left: what the field
    // shows must stay as typed while the entry's kind and VAT change and the entry is redrawn.
    Binder::bind(m_tax, items, ItemKey::taxBool, Value::Kind::Bool);
    Binder::bind(m_unpaid, items, ItemKey::unpaidBool, Value::Kind::Bool);

    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(new QLabel(tr("Ausgabe")));
    kindRow->addWidget(m_kindSwitch);
    kindRow->addWidget(new QLabel(tr("Einnahme")));
    kindRow->addStretch();
    auto *sumRow = new QHBoxLayout;
    m_sign->setFixedWidth(12);
    sumRow->addWidget(m_sign);
    sumRow->addWidget(m_sum);
    sumRow->addWidget(m_calculator);
    auto *taxRow = new QHBoxLayout;
    taxRow->addWidget(m_tax);
    taxRow->addWidget(m_tag);

    auto *form = new QFormLayout;
    form->addRow(tr("Bezeichnung"), m_title);
    form->addRow(tr("Belegnummer"), m_number);
    form->addRow(tr("Datum"), m_date);
    auto *accountRow = new QHBoxLayout;
    m_account->setMaximumWidth(90);
    accountRow->addWidget(m_account);
    accountRow->addWidget(m_accountPopUp, 1);
    accountRow->addWidget(m_accountSearch);
    form->addRow(tr("Konto"), accountRow);
    auto *groupRow = new QHBoxLayout;
    groupRow->addWidget(m_group, 1);
    groupRow->addWidget(m_groupSearch);
    form->addRow(tr("Kategorie"), groupRow);
    form->addRow(tr("Art"), kindRow);
    form->addRow(tr("Summe (brutto)"), sumRow);
    form->addRow(tr("Steuer"), taxRow);
    form->addRow(QString(), m_unpaid);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addWidget(m_template);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_new);
    buttons->addWidget(m_store);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_tag, &QComboBox::activated, this,
            [this](int index) { Q_EMIT taxTagChosen(m_tag->itemData(index).toInt()); });
}

void EntryWindow::showTaxTag(qint64 tag)
{
    const QSignalBlocker blocker(m_tag);
    m_tag->setCurrentIndex(m_tag->findData(int(tag)));
}

void EntryWindow::setRateLabels(const QStringList &labels)
{
    for (int i = 0; i < 3; ++i)
        m_tag->setItemText(i, labels.value(i));
    m_tag->setItemText(3, tr("steuerfrei"));
    m_tag->setItemText(4, tr("nicht steuerbar"));
}

void EntryWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    Q_EMIT closed();
}
