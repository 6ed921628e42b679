#include "entries/entrywindow.h"

#include "controls/itswitch.h"
#include "entries/centshift.h"
#include "entries/entrydate.h"
#include "entries/entrysession.h"
#include "model/recordkeys.h"
#include "platform/alerts.h"
#include "platform/binder.h"
#include "platform/listcontroller.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QToolTip>

#include <algorithm>

// A dialog to the window manager: it stays in front of the main window it belongs to, whatever
// is clicked there (the main window lies under glass meanwhile).
EntryWindow::EntryWindow(ListController *items, QWidget *parent)
    : QWidget(parent, Qt::Dialog)
    , m_items(items)
    , m_title(new QLineEdit)
    , m_receipt(new QLineEdit)
    , m_number(new QLineEdit)
    , m_date(new QLineEdit)
    , m_account(new QLineEdit)
    , m_accountPopUp(new QComboBox)
    , m_sum(new QLineEdit)
    , m_sumNote(new QLabel)
    , m_sign(new QLabel)
    , m_kindSwitch(new ITSwitch)
    , m_expense(new QPushButton(tr("Ausgabe")))
    , m_income(new QPushButton(tr("Einnahme")))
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
    m_kindSwitch->setToolTip(tr("Ausgabe oder Einnahme (Leertaste wechselt)"));
    m_receipt->setObjectName(QStringLiteral("receiptField"));
    m_number->setObjectName(QStringLiteral("numberField"));
    m_date->setObjectName(QStringLiteral("dateField"));
    m_date->setPlaceholderText(tr("TT.MM.JJJJ"));
    m_date->setMaximumWidth(m_date->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) +
                            24);
    for (QPushButton *kind : {m_expense, m_income})
        kind->setFlat(true);
    m_expense->setObjectName(QStringLiteral("expenseButton"));
    m_income->setObjectName(QStringLiteral("incomeButton"));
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
    Binder::bind(m_receipt, items, ItemKey::misc1, Value::Kind::Text);
    Binder::bind(m_number, items, ItemKey::number, Value::Kind::Text);
    // The date is taken when the field is left, so a date half typed is never stored.
    connect(items, &ListController::selectionChanged, this, &EntryWindow::showDate);
    connect(items, &ListController::contentChanged, this, &EntryWindow::showDate);
    connect(items, &ListController::objectChanged, this,
            [this](const RecordPtr &record, const QString &key) {
                if ((!record || record == m_items->selectedObject()) &&
                    (key.isEmpty() || key == ItemKey::date))
                    showDate();
            });
    // Enter in the field says what is wrong with a date it cannot read; leaving the field only
    // beeps, and the typed text stays for the next try either way.
    connect(m_date, &QLineEdit::editingFinished, this, [this] { takeDate(m_returnInDate); });
    showDate();
    Binder::bind(m_group, items, ItemKey::group, Value::Kind::Text);
    // The sum is taken over by the controller when the entry is stored or left: what the field
    // shows must stay as typed while the entry's kind and VAT change and the entry is redrawn.
    Binder::bind(m_tax, items, ItemKey::taxBool, Value::Kind::Bool);
    Binder::bind(m_unpaid, items, ItemKey::unpaidBool, Value::Kind::Bool);

    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(m_expense);
    kindRow->addWidget(m_kindSwitch);
    kindRow->addWidget(m_income);
    kindRow->addStretch();
    auto *sumRow = new QHBoxLayout;
    m_sign->setFixedWidth(12);
    sumRow->addWidget(m_sign);
    sumRow->addWidget(m_sum);
    sumRow->addWidget(m_calculator);
    auto *taxRow = new QHBoxLayout;
    taxRow->addWidget(m_tax);
    taxRow->addWidget(m_tag);

    m_sumNote->setObjectName(QStringLiteral("sumNote"));
    m_sumNote->setWordWrap(true);
    m_sumNote->setTextFormat(Qt::PlainText);
    // A window's layout does not ask a wrapping label for its height at the window's width: room
    // for two lines keeps the note whole in the narrow window, where it wraps once.
    m_sumNote->setMinimumHeight(2 * m_sumNote->fontMetrics().lineSpacing());

    auto *form = new QFormLayout;
    m_form = form;
    form->addRow(tr("Bezeichnung"), m_title);
    form->addRow(tr("Belegnummer"), m_receipt);
    form->addRow(tr("Rechnungsnummer"), m_number);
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
    form->addRow(QString(), m_sumNote);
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

    // Typed or put there by the controller: the line follows whatever the field holds.
    connect(m_sum, &QLineEdit::textChanged, this, &EntryWindow::showSumNote);
    showSumNote();

    connect(m_tag, &QComboBox::activated, this,
            [this](int index) { Q_EMIT taxTagChosen(m_tag->itemData(index).toInt()); });
    // Enter in the account field is its lookup, not "Sichern".
    m_account->installEventFilter(this);
    m_date->installEventFilter(this);
    // A grey field takes no click; the click asks why, and the field says it.
    m_sum->installEventFilter(this);
}

QString EntryWindow::sumDisabledReason()
{
    return tr("Wähle erst „Ausgabe“ oder „Einnahme“, dann kannst du die Summe eingeben.");
}

bool EntryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sum && !m_sum->isEnabled()) {
        // Shown on the release: a tip goes at the next press or release.
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *click = static_cast<QMouseEvent *>(event);
            QToolTip::showText(click->globalPosition().toPoint(), sumDisabledReason(), m_sum);
            return true;
        }
        if (event->type() == QEvent::ToolTip) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), sumDisabledReason(),
                               m_sum);
            return true;
        }
    }
    if ((watched == m_account || watched == m_date) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            (watched == m_account ? m_returnInAccount : m_returnInDate) = true;
    }
    return QWidget::eventFilter(watched, event);
}

void EntryWindow::showSumNote()
{
    const QString note = CentShift::noteForSum(m_sum->text());
    m_sumNote->setText(note);
    const bool shown = !note.isEmpty();
    if (shown == m_form->isRowVisible(m_sumNote))
        return;
    if (shown)
        m_heightWithoutNote = isVisible() ? height() : -1;
    m_form->setRowVisible(m_sumNote, shown);
    if (!shown && isVisible()) {
        // The room the window grew by for the note goes with it; a note that was there when the
        // window opened leaves the height its content asks for without it.
        layout()->activate();
        const int without = m_heightWithoutNote > 0 ? m_heightWithoutNote : contentHeight();
        resize(width(), std::max(without, minimumSizeHint().height()));
    }
    if (!shown)
        m_heightWithoutNote = -1;
}

int EntryWindow::contentHeight() const
{
    if (QLayout *box = layout())
        box->activate();
    return std::max(sizeHint().height(), minimumSizeHint().height());
}

void EntryWindow::showDate()
{
    const RecordPtr record = m_items->selectedObject();
    // A date being typed, or one refused, stays until it is taken, whatever else of the entry
    // changes.
    if (record.get() == m_dateShownFor && m_date->isModified())
        return;
    m_dateShownFor = record.get();
    const QDateTime date = record ? record->value(ItemKey::date).toDateTime() : QDateTime();
    m_date->setText(date.isValid() ? EntryDate::text(date.toLocalTime().date()) : QString());
    m_date->setEnabled(bool(record));
}

bool EntryWindow::takeTypedDate()
{
    if (!m_date->isModified())
        return true;
    takeDate(true);
    return !m_dateRefused;
}

void EntryWindow::takeDate(bool announce)
{
    const RecordPtr record = m_items->selectedObject();
    if (!record)
        return;
    const QDateTime stored = record->value(ItemKey::date).toDateTime();
    const std::optional<QDate> typed = EntryDate::parse(m_date->text());
    if (!typed) {
        // The entry keeps its date; the text stays, marked as changed, so that nothing stores
        // the entry until the date is mended or the entry given up.
        m_dateRefused = true;
        if (!announce || m_announcingDate) {
            QApplication::beep();
            return;
        }
        const QScopedValueRollback guard(m_announcingDate, true);
        Alerts::current().run(EntryMessages::errorTitle,
                              UiText::verbatim(dateRefusal(m_date->text())));
        if (isVisible()) {
            raise();
            activateWindow();
            m_date->setFocus(Qt::OtherFocusReason);
            m_date->selectAll();
        }
        return;
    }
    m_dateRefused = false;
    m_date->setModified(false);
    // The day changes; the time of day the entry was made at stays.
    QDateTime date = stored.isValid() ? stored.toLocalTime() : QDateTime::currentDateTime();
    if (date.date() == *typed) {
        showDate();
        return;
    }
    date.setDate(*typed);
    m_items->setValue(record, ItemKey::date, Value::date(date));
}

QString EntryWindow::dateRefusal(const QString &typed)
{
    return tr("„%1“ ist kein Datum. Bitte gib das Datum als TT.MM.JJJJ ein, zum Beispiel %2.")
        .arg(Alerts::quoted(typed.trimmed(), 40), EntryDate::text(QDate::currentDate()));
}

void EntryWindow::setTitleSuggestions(QAbstractItemModel *titles)
{
    if (m_completer) {
        m_title->setCompleter(nullptr);
        delete m_completer;
        m_completer = nullptr;
    }
    if (!titles)
        return;
    // The completer finds a prefix by halving when its list is sorted the way it compares.
    auto *sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(titles);
    sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    sorted->setDynamicSortFilter(true);
    sorted->sort(0);
    m_completer = new QCompleter(sorted, this);
    m_completer->setObjectName(QStringLiteral("titleCompleter"));
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_title->setCompleter(m_completer);
    // A title taken from the list is the entry's title.
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this,
            [this](const QString &title) {
                if (const RecordPtr record = m_items->selectedObject())
                    m_items->setValue(record, ItemKey::title, Value::text(title));
            });
}

void EntryWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In the account field Enter looks the number up; a date refused just now is retyped.
        {
            const bool inAccount = std::exchange(m_returnInAccount, false);
            const bool dateRefused = std::exchange(m_returnInDate, false) && m_dateRefused;
            if (inAccount || dateRefused)
                return;
        }
        Q_EMIT storeRequested();
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        if (event->matches(QKeySequence::New)) {
            Q_EMIT newRequested();
            return;
        }
        QWidget::keyPressEvent(event);
    }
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

void EntryWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A refused date goes with the opening it was typed in.
    if (!event->spontaneous() && m_date->isModified()) {
        m_date->setModified(false);
        m_dateRefused = false;
        showDate();
    }
}

void EntryWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    Q_EMIT closed();
}
