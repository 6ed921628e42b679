/*
 * Puts the accounts, categories, templates and VAT rates into editable panes. The list panes share
 * ListPane, which shows a controller's records in a table with buttons to add and remove; a new
 * record comes from ListCommands::addRecord() and is opened for editing at once. The templates
 * pane adds a delegate that builds its pop-ups from the account and category controllers and the
 * settings, and writes the chosen values through the templates controller. The rate fields read
 * and store the settings directly and follow their change signal.
 */
#include "entries/listpanes.h"

#include "controls/floattoperecentstringtransformer.h"
#include "entries/listcommands.h"
#include "entries/rowdrag.h"
#include "entries/rowdragview.h"
#include "entries/vatcalculation.h"
#include "platform/binder.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"
#include "model/recordkeys.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// The controller is used without a null check, here and in the methods below, so it has to be
// there as long as the pane is in use.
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

// Adds a record stamped with the current time and opens its first cell. Null means that nothing
// was added; the "+" button beeps then.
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
    startEditing(m_table, m_controller, record);
}

// Works on the table and controller it is given, so it does not depend on a pane's own members.
// The row is looked up in the arranged order; a record without a row there leaves selection and
// focus untouched.
void ListPane::startEditing(QTableView *table, ListController *controller,
                            const RecordPtr &record)
{
    const qsizetype row = controller->indexOfArrangedObject(record);
    if (row == ListController::NotFound)
        return;
    controller->setSelectionIndex(row);
    const QModelIndex cell = controller->index(int(row), 0);
    // The cell is scrolled into view and made current before the editor opens on it.
    table->scrollTo(cell);
    table->setCurrentIndex(cell);
    table->setFocus();
    // The editor opens with its whole text selected.
    table->edit(cell);
}

// A drag handler of type RowDrag takes over the removal and reports whether it happened; otherwise
// the controller is asked directly. A refusal is answered with a beep.
void ListPane::remove()
{
    // Without a drag of its own the list has no confirmation to ask for.
    auto *drag = dynamic_cast<RowDrag *>(m_controller->dragHandler());
    // The comma expression runs the controller's remove() and then yields true, so the result is
    // false only when canRemove() or the drag handler says no.
    const bool removed =
        drag ? drag->remove() : (m_controller->canRemove() && (m_controller->remove(), true));
    if (!removed)
        QApplication::beep();
}

// The false passed on means that new records get no identifier, unlike those of the templates
// pane.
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

namespace {

// Chooses editor and display by the key of a column, not by its position, so the columns can
// change their order. Kind, account, category and tax tag are edited with a pop-up, the amount
// with a line edit; other columns keep the behaviour of QStyledItemDelegate.
class TemplateDelegate : public QStyledItemDelegate
{
public:
    TemplateDelegate(ListController *accounts, ListController *groups, Settings &settings,
                     QObject *parent)
        : QStyledItemDelegate(parent)
        , m_accounts(accounts)
        , m_groups(groups)
        , m_settings(settings)
    {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const QString key = keyOf(index);
        if (key == ItemKey::kind || key == ItemKey::account || key == ItemKey::group ||
            key == ItemKey::taxTag) {
            auto *box = new QComboBox(parent);
            box->setObjectName(key + QStringLiteral("Chooser"));
            // Each item carries the value to store as its data. setEditorData() searches by it and
            // setModelData() writes it back, so the visible text can be worded freely.
            for (const auto &[text, data] : choices(key))
                box->addItem(text, data);
            return box;
        }
        if (key == ItemKey::amount) {
            auto *edit = new QLineEdit(parent);
            edit->setObjectName(QStringLiteral("amountEditor"));
            return edit;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    // Kind and tax tag are looked up as whole numbers, account and category by title. The data
    // types must match those made in choices(), or findData() finds nothing.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const RecordPtr record = recordOf(index);
        const QString key = keyOf(index);
        if (auto *box = qobject_cast<QComboBox *>(editor); box && record) {
            const Value value = record->value(key);
            const int found = key == ItemKey::kind || key == ItemKey::taxTag
                                  ? box->findData(int(value.integerValue()))
                                  : box->findData(value.toString());
            // A stored value that is not among the choices gives -1 and shows the first item,
            // which for accounts and categories is the blank one.
            box->setCurrentIndex(std::max(0, found));
            return;
        }
        if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && key == ItemKey::amount) {
            edit->setText(record ? VatCalculation::sumText(record->value(key)) : QString());
            edit->selectAll();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    // Writes through the controller with the record and key instead of the model's setData(). The
    // base class takes over when the model is no ListController or the index has no record.
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *controller = qobject_cast<ListController *>(model);
        const RecordPtr record = recordOf(index);
        const QString key = keyOf(index);
        if (!controller || !record) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            const QVariant data = box->currentData();
            if (key == ItemKey::kind || key == ItemKey::taxTag) {
                // Kind and tax tag are stored as integers, the other choices as text.
                controller->setValue(record, key, Value::fromInt(data.toInt()));
            } else if (key == ItemKey::account) {
                // An account brings its number along, as in the entry window.
                const QString title = data.toString();
                QString number;
                // The loop runs to the end: of several accounts with the same title the last one
                // gives the number. A title that no account carries leaves the number empty, which
                // also clears the old one.
                for (const RecordPtr &account : m_accounts->content().toList())
                    if (account->text(AccountKey::title) == title)
                        number = account->text(AccountKey::number);
                controller->setValue(record, ItemKey::account, Value::text(title));
                controller->setValue(record, ItemKey::accountNumber, Value::text(number));
            } else {
                controller->setValue(record, key, Value::text(data.toString()));
            }
            return;
        }
        if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && key == ItemKey::amount) {
            const QString text = edit->text().trimmed();
            if (text.isEmpty()) {
                // An emptied field stores an empty text, not a sum of zero.
                controller->setValue(record, key, Value::text(QString()));
                return;
            }
            // Shown in cents and left as shown: the sum keeps every digit it has.
            if (text == VatCalculation::sumText(record->value(key)))
                return;
            const std::optional<float> sum = VatCalculation::parseSum(text);
            if (!sum) {
                // Not a number: the template keeps its sum.
                QApplication::beep();
                return;
            }
            // Reached only with a text that was really changed and could be read as a number.
            controller->setValue(record, key, Value::fromFloat(*sum));
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    // Aligns amounts to the right and shows the tax tag as its label instead of the stored number.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString key = keyOf(index);
        if (key == ItemKey::amount)
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        if (key != ItemKey::taxTag)
            return;
        const RecordPtr record = recordOf(index);
        const qint64 tag = record ? record->integerValue(ItemKey::taxTag) : 0;
        // Cleared first, so a tag of 0, a missing record or a tag whose rate is no longer offered
        // shows an empty cell.
        option->text.clear();
        for (const auto &[text, data] : choices(ItemKey::taxTag))
            if (data.toInt() == tag && tag != 0)
                option->text = text;
    }

private:
    // The key of the column, or an empty text for an index of another model or a column beyond the
    // list. The callers' comparisons then fail and the base class does the work.
    static QString keyOf(const QModelIndex &index)
    {
        const auto *controller = qobject_cast<const ListController *>(index.model());
        if (!controller || index.column() >= controller->columns().size())
            return QString();
        return controller->columns().at(index.column()).key;
    }
    // A null pointer when the model has no record for the index, so the callers test it before
    // use.
    static RecordPtr recordOf(const QModelIndex &index)
    {
        return index.data(ListController::RecordRole).value<RecordPtr>();
    }

    // Pairs of the text shown and the value stored. The list is built anew on each call, so
    // changed rates, accounts and categories appear the next time an editor opens or a cell is
    // drawn.
    QList<std::pair<QString, QVariant>> choices(const QString &key) const
    {
        QList<std::pair<QString, QVariant>> result;
        if (key == ItemKey::kind) {
            result = {{tr("Ausgabe"), 1}, {tr("Einnahme"), 2}};
        } else if (key == ItemKey::taxTag) {
            const VatRates rates = VatRates::fromSettings(m_settings);
            // Rates that are lacking are left out, so an item's position is not its tag: without
            // the second rate the list holds the tags 1, 3, 4 and 5, and tag 3 stands at index 1.
            // This is why the tag travels as data.
            for (int tag = 1; tag <= 3; ++tag) {
                if (!rates.lacksRate(tag))
                    result.append({FloatToPerecentStringTransformer::percentStringFromNumber(
                                       Value::fromFloat(rates.forTag(tag))),
                                   tag});
            }
            // These two need no rate and are offered whatever the settings hold.
            result.append({tr("steuerfrei"), 4});
            result.append({tr("nicht steuerbar"), 5});
        } else {
            // No account or category is a choice too.
            result.append({QString(), QString()});
            const bool accounts = key == ItemKey::account;
            ListController *list = accounts ? m_accounts : m_groups;
            // Without a controller the blank choice is the only one.
            if (list) {
                for (const RecordPtr &record : list->content().toList()) {
                    const QString title =
                        record->text(accounts ? AccountKey::title : GroupKey::title);
                    const QString number = accounts ? record->text(AccountKey::number) : QString();
                    // An account "Bank" with the number 1200 reads "1200 – Bank" but stores
                    // "Bank"; without a number the title stands alone, as it does for categories.
                    result.append({number.isEmpty() ? title : number + QStringLiteral(" – ") + title,
                                   title});
                }
            }
        }
        return result;
    }

    // Guarded pointers: they turn null when a controller is destroyed before the delegate. The
    // settings are held by plain reference and have to outlive it.
    QPointer<ListController> m_accounts;
    QPointer<ListController> m_groups;
    Settings &m_settings;
};

} // namespace

// The true passed on makes addRecord() give new records an identifier.
TemplatesPane::TemplatesPane(ListController *templates, ListController *accounts,
                             ListController *groups, Settings &settings, QWidget *parent)
    : ListPane(templates, true, parent)
{
    setObjectName(QStringLiteral("templatesPane"));
    table()->setObjectName(QStringLiteral("templateTable"));
    // setItemDelegate() takes no ownership; the table as parent sees to it that the delegate is
    // deleted.
    table()->setItemDelegate(new TemplateDelegate(accounts, groups, settings, table()));
    // Replaces the triggers set by ListPane, adding a click on an item that is already selected.
    table()->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    table()->setWordWrap(false);
    // Every column as wide as what it shows, the template's name too: a narrow pane scrolls the
    // table rather than cutting the names down to a few letters. The last one takes what is left.
    table()->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table()->horizontalHeader()->setStretchLastSection(true);
    // Columns grown by a name typed: the window that holds the pane learns its new wish.
    connect(table()->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { updateGeometry(); });
}

// Widens the base hint until the visible columns fit without scrolling sideways; the height stays
// that of the base class. The sectionResized connection in the constructor has the layout ask
// again.
QSize TemplatesPane::sizeHint() const
{
    QSize hint = ListPane::sizeHint();
    const QAbstractItemView *view = table();
    const QHeaderView *header = table()->horizontalHeader();
    int columns = 0;
    int last = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        // The widest of the header's minimum, its title and the column's contents. After the loop
        // `last` holds the width of the last visible column: with widths of 80, 120 and 60 and a
        // default of 100, the sum of 260 grows by 40 to 300.
        last = std::max({header->minimumSectionSize(), header->sectionSizeHint(c),
                         view->sizeHintForColumn(c)});
        columns += last;
    }
    // The stretched last column keeps at least the header's default width.
    columns += std::max(0, header->defaultSectionSize() - last);
    // The frame and a scroll bar for a long list.
    const int frame = 2 * table()->frameWidth() + table()->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // The hint is only ever raised, so the button row keeps the room it asks for.
    hint.setWidth(std::max(hint.width(), columns + frame + margins.left() + margins.right()));
    return hint;
}

RatesPane::RatesPane(Settings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("ratesPane"));
    auto *form = new QFormLayout(this);
    const QString titles[] = {tr("Regelsteuersatz (%)"), tr("Ermäßigter Steuersatz (%)"),
                              tr("Dritter Steuersatz (%)")};
    // Tags count from 1, the titles and m_fields from 0. field() and reload() rely on the fields
    // being appended in the order of their tags.
    for (int tag = 1; tag <= 3; ++tag) {
        QLineEdit *field = rateField(m_settings, tag);
        m_fields.append(field);
        form->addRow(titles[tag - 1], field);
    }
}

// Makes a line edit that looks after one rate by itself, so it also works outside this pane. It
// has no parent yet: the caller has to place it. The settings are captured by reference and must
// outlive the field.
QLineEdit *RatesPane::rateField(Settings &settings, int tag)
{
    auto *field = new QLineEdit;
    const QString key = VatRates::settingsKey(tag);
    field->setObjectName(key);
    // A lacking rate is shown as an empty field, not as a number. The rates are read afresh each
    // time, so calling this also undoes a refused text.
    const auto show = [field, &settings, tag] {
        const VatRates rates = VatRates::fromSettings(settings);
        field->setText(rates.lacksRate(tag)
                           ? QString()
                           : VatCalculation::exactSumText(Value::fromFloat(rates.forTag(tag))));
    };
    show();
    // Stored when the field is left or Enter is pressed. A text that store() refuses is replaced
    // by the rate still in the settings.
    QObject::connect(field, &QLineEdit::editingFinished, field, [field, &settings, tag, show] {
        if (!VatRates::store(settings, tag, field->text())) {
            QApplication::beep();
            show();
        }
    });
    // The field is the context object, so the connection ends with it. Changes to other settings
    // keys are ignored and leave a text being typed alone.
    QObject::connect(&settings, &Settings::changed, field, [key, show](const QString &changed) {
        if (changed == key)
            show();
    });
    return field;
}

QLineEdit *RatesPane::field(int tag) const
{
    // Tags outside 1 to 3 give null instead of reaching past the list.
    return tag >= 1 && tag <= 3 ? m_fields.at(tag - 1) : nullptr;
}

// Shows the stored rates in all three fields, replacing text not yet taken. setText() does not
// send editingFinished, so nothing is written back to the settings.
void RatesPane::reload()
{
    const VatRates rates = VatRates::fromSettings(m_settings);
    for (int tag = 1; tag <= 3; ++tag) {
        const float rate = rates.forTag(tag);
        m_fields.at(tag - 1)->setText(
            rates.lacksRate(tag) ? QString() : VatCalculation::exactSumText(Value::fromFloat(rate)));
    }
}
