#include "entries/listpanes.h"

#include "entries/listcommands.h"
#include "entries/rowdrag.h"
#include "entries/rowdragview.h"
#include "entries/vatcalculation.h"
#include "platform/binder.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"

#include <QApplication>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

ListPane::ListPane(ListController *controller, bool isTemplate, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_isTemplate(isTemplate)
    , m_table(new QTableView)
    , m_add(new QPushButton(QStringLiteral("+")))
    , m_remove(new QPushButton(QStringLiteral("−")))
{
    Binder::attachView(m_table, controller);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    RowDragView::install(m_table);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_remove->setObjectName(QStringLiteral("removeButton"));
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (!add())
            QApplication::beep();
    });
    connect(m_remove, &QPushButton::clicked, this, &ListPane::remove);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
}

RecordPtr ListPane::add()
{
    const RecordPtr record =
        ListCommands::addRecord(*m_controller, m_isTemplate, QDateTime::currentSecsSinceEpoch());
    if (record)
        startEditing(record);
    return record;
}

void ListPane::startEditing(const RecordPtr &record)
{
    const qsizetype row = m_controller->indexOfArrangedObject(record);
    if (row == ListController::NotFound)
        return;
    m_controller->setSelectionIndex(row);
    const QModelIndex cell = m_controller->index(int(row), 0);
    m_table->scrollTo(cell);
    m_table->setCurrentIndex(cell);
    // The editor opens with its whole text selected.
    m_table->edit(cell);
}

void ListPane::remove()
{
    // Without a drag of its own the list has no confirmation to ask for.
    auto *drag = dynamic_cast<RowDrag *>(m_controller->dragHandler());
    const bool removed =
        drag ? drag->remove() : (m_controller->canRemove() && (m_controller->remove(), true));
    if (!removed)
        QApplication::beep();
}

AccountsPane::AccountsPane(ListController *accounts, QWidget *parent)
    : ListPane(accounts, false, parent)
{
    setObjectName(QStringLiteral("accountsPane"));
    table()->setObjectName(QStringLiteral("accountsTable"));
}

GroupsPane::GroupsPane(ListController *groups, QWidget *parent)
    : ListPane(groups, false, parent)
{
    setObjectName(QStringLiteral("groupsPane"));
    table()->setObjectName(QStringLiteral("groupsTable"));
}

TemplatesPane::TemplatesPane(ListController *templates, QWidget *parent)
    : ListPane(templates, true, parent)
{
    setObjectName(QStringLiteral("templatesPane"));
    table()->setObjectName(QStringLiteral("templateTable"));
}

RatesPane::RatesPane(Settings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("ratesPane"));
    auto *form = new QFormLayout(this);
    const QString titles[] = {tr("Regelsteuersatz (%)"), tr("Ermäßigter Steuersatz (%)"),
                              tr("Dritter Steuersatz (%)")};
    for (int tag = 1; tag <= 3; ++tag) {
        auto *field = new QLineEdit;
        field->setObjectName(VatRates::settingsKey(tag));
        m_fields.append(field);
        connect(field, &QLineEdit::editingFinished, this, [this, field, tag] {
            if (!VatRates::store(m_settings, tag, field->text())) {
                QApplication::beep();
                reload();
            }
        });
        form->addRow(titles[tag - 1], field);
    }
    reload();
}

QLineEdit *RatesPane::field(int tag) const
{
    return tag >= 1 && tag <= 3 ? m_fields.at(tag - 1) : nullptr;
}

void RatesPane::reload()
{
    const VatRates rates = VatRates::fromSettings(m_settings);
    for (int tag = 1; tag <= 3; ++tag) {
        m_fields.at(tag - 1)->setText(
            rates.lacksRate(tag) ? QString()
                                 : VatCalculation::sumText(Value::fromFloat(rates.forTag(tag))));
    }
}
