/*
 * Shows the rows of an import session in a table before they are stored, and lets the user set
 * date, account and category for all of them. The choices go to the session, and its `changed`
 * signal makes fillTable rebuild the table from the preview rows. Only the VAT widgets of
 * MoneyMoney rows write straight into the entries. Whether a date can be chosen or the import
 * started is the session's decision, which updateState carries over to the widgets. The sheet ends
 * either in doTheImport, which stores the rows and closes it, or in reject, which cancels the
 * session.
 */
#include "import/importpreviewsheet.h"

#include "controls/openitemcolortransformer.h"
#include "entries/entrydate.h"
#include "import/importnotices.h"
#include "model/group.h"
#include "model/recordkeys.h"
#include "platform/alerts.h"
#include "platform/listcontroller.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The order must match the header labels set in the constructor. ColumnCount has to stay last, as
// its value is the number of columns.
enum Column { DateColumn, NumberColumn, TitleColumn, AmountColumn, VatColumn, TagColumn,
              AccountColumn, CategoryColumn, PdfColumn, ColumnCount };

// Fixed to German whatever the system is set to: 1234.5 with two decimals shows as 1.234,50.
const QLocale &german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

} // namespace

// Builds the widgets, preselects what the session remembers, connects the signals and fills the
// table last, when every widget that fillTable and updateState touch exists. `client` may be null,
// which leaves the account and category lists without the client's titles; without a `span` no
// date is marked as outside the period.
ImportPreviewSheet::ImportPreviewSheet(ImportSession *session, ListController &items,
                                       ClientPtr client, QWidget *parent,
                                       std::optional<PeriodSpan> span)
    : QDialog(parent)
    , m_session(session)
    , m_items(items)
    , m_client(std::move(client))
    , m_span(std::move(span))
{
    // The sheet takes ownership: the session is deleted along with it.
    session->setParent(this);
    const bool moneyMoney = session->program() == ImportSession::Program::MoneyMoney;
    setWindowTitle(tr("%1 Import").arg(session->programName()));
    setWindowModality(Qt::WindowModal);
    resize(980, 520);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_date = new QComboBox(this);
    m_date->setObjectName(QStringLiteral("dateChoice"));
    // The positions matter: applyDate turns the chosen index into the number of the date source,
    // and index 0 has to remain the placeholder.
    if (moneyMoney)
        m_date->addItems({tr("Bitte wählen …"), tr("Wertstellungsdatum"), tr("Buchungsdatum")});
    else
        m_date->addItems({tr("Bitte wählen …"), tr("Fälligkeitsdatum"), tr("Zahlungsdatum"),
                          tr("Versanddatum")});
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("accountChoice"));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("categoryChoice"));
    // The empty first entry stands for no account or category, and is what shows when nothing is
    // remembered.
    m_account->addItem(QString());
    m_category->addItem(QString());
    if (m_client) {
        // All of the client's accounts, whatever the accounts list is filtered by.
        if (const auto &accounts = m_client->accounts())
            for (const auto &account : *accounts)
                m_account->addItem(account->text(AccountKey::title));
        if (const auto &groups = m_client->groups())
            for (const auto &group : *groups)
                m_category->addItem(group->text(GroupKey::title));
    }
    // The choices show what the rows already carry: the remembered account and category, also
    // one the client lacks, as it is.
    const auto show = [](QComboBox *box, const QString &title) {
        if (title.isEmpty())
            return;
        // Case counts: a remembered "giro" is not taken for the client's "Giro" but added as an
        // entry of its own.
        int index = box->findText(title, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0) {
            box->addItem(title);
            index = box->count() - 1;
        }
        box->setCurrentIndex(index);
    };
    show(m_account, session->rememberedAccount());
    show(m_category, session->rememberedCategory());
    form->addRow(tr("Datum für alle Posten:"), m_date);
    form->addRow(tr("Konto für alle Posten:"), m_account);
    form->addRow(tr("Kategorie für alle Posten:"), m_category);
    layout->addLayout(form);

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setHorizontalHeaderLabels({tr("Datum"), tr("Nummer"), tr("Bezeichnung"), tr("Summe"),
                                        tr("USt"), tr("Steuersatz"), tr("Konto"), tr("Kategorie"),
                                        tr("PDF")});
    m_table->horizontalHeader()->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    // Hidden columns are still filled, so the column numbers hold for every program.
    m_table->setColumnHidden(PdfColumn, session->program() != ImportSession::Program::GrandTotal);
    m_table->setColumnHidden(NumberColumn, moneyMoney);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    layout->addWidget(m_table, 1);

    m_outsideNote = new QLabel(this);
    m_outsideNote->setObjectName(QStringLiteral("outsideNote"));
    m_outsideNote->setWordWrap(true);
    m_outsideNote->hide();
    layout->addWidget(m_outsideNote);

    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("pdfProgress"));
    layout->addWidget(m_progress);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *hint = buttons->addButton(tr("Hilfe"), QDialogButtonBox::HelpRole);
    QPushButton *cancel = buttons->addButton(tr("Abbrechen"), QDialogButtonBox::RejectRole);
    m_import = buttons->addButton(tr("Importieren"), QDialogButtonBox::AcceptRole);
    m_import->setObjectName(QStringLiteral("importButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(hint, &QPushButton::clicked, this, &ImportPreviewSheet::showHint);
    connect(cancel, &QPushButton::clicked, this, &ImportPreviewSheet::reject);
    // Connected to the button itself rather than to the dialog's accept, so that a refused import
    // leaves the sheet open.
    connect(m_import, &QPushButton::clicked, this, &ImportPreviewSheet::doTheImport);
    layout->addWidget(buttons);

    // `activated` fires only when the user picks an entry, not on setCurrentIndex. The
    // preselection above and the reset after a failed date therefore never reach the session as a
    // choice.
    connect(m_date, &QComboBox::activated, this, &ImportPreviewSheet::applyDate);
    connect(m_account, &QComboBox::activated, this, [this] {
        m_session->setAccountForAll(m_account->currentText());
    });
    connect(m_category, &QComboBox::activated, this, [this] {
        m_session->setCategoryForAll(m_category->currentText());
    });
    connect(m_session, &ImportSession::changed, this, &ImportPreviewSheet::fillTable);
    connect(&m_session->downloads(), &PdfDownloader::finished, this,
            &ImportPreviewSheet::downloadsFinished);
    fillTable();
}

void ImportPreviewSheet::applyDate(int index)
{
    // For MoneyMoney the list order and the source numbers differ: index 1 (Wertstellungsdatum) is
    // source 1, index 2 (Buchungsdatum) is source 0. For the other programs the index is the
    // source number.
    const int source = m_session->program() == ImportSession::Program::MoneyMoney
                           ? (index == 1 ? 1 : 0)
                           : index;
    // The placeholder must stop here: for MoneyMoney it has been mapped to 0 above, which is a
    // real source.
    if (index == 0)
        return;
    const Result<void> applied = m_session->applyDate(source);
    if (!applied.ok()) {
        Alerts::current().run("Fehler!", UiText(applied.error), {"OK"});
        // The choice shows no source again, a moment after the alert.
        QTimer::singleShot(300, this, [this] { m_date->setCurrentIndex(0); });
    }
    updateState();
}

// Rebuilds every row from the session's preview, replacing the cells and widgets of the last run,
// and counts the dates outside the period on the way. It ends in updateState, so a `changed` of
// the session refreshes the buttons and the progress too.
void ImportPreviewSheet::fillTable()
{
    // A call that arrives while the table is being filled is dropped. The flag is cleared only at
    // the end, so a return added in between would block all later refreshes.
    if (m_filling)
        return;
    m_filling = true;
    const bool moneyMoney = m_session->program() == ImportSession::Program::MoneyMoney;
    const QList<ItemPtr> &preview = m_session->preview();
    const ConfiguredRates rates = m_session->rates();
    m_table->setRowCount(int(preview.size()));
    // A date outside the period is shown in this colour, as the entries table shows open ones.
    const QColor outsideColour = OpenItemColorTransformer::transformedValue(Value::fromBool(true));
    int outside = 0;
    for (int row = 0; row < preview.size(); ++row) {
        // A shared pointer of its own, which the VAT lambdas below copy: the entry stays alive as
        // long as the widgets that write to it.
        const ItemPtr item = preview[row];
        auto set = [&](int column, const QString &text) {
            auto *cell = new QTableWidgetItem(text);
            if (column == AmountColumn)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the cell and deletes the one it replaces.
            m_table->setItem(row, column, cell);
        };
        // Until a date source has been applied the cell stays blank, and no row counts as outside
        // the period.
        if (m_session->dateApplied()) {
            // Converted to local time before the day is taken: 23:30 UTC on 31 December is already
            // 1 January in Germany.
            const Value date = item->value(ItemKey::date);
            set(DateColumn, EntryDate::text(date.toDateTime().toLocalTime().date()));
            if (const std::optional<QDate> day = m_span ? m_span->dayOutside(date) : std::nullopt) {
                // Never null, as `set` has just put the cell there.
                QTableWidgetItem *cell = m_table->item(row, DateColumn);
                cell->setForeground(outsideColour);
                QFont bold = cell->font();
                bold.setBold(true);
                cell->setFont(bold);
                cell->setToolTip(m_span->importNote(*day));
                ++outside;
            }
        } else {
            set(DateColumn, QString());
        }
        set(NumberColumn, item->text(ItemKey::number));
        set(TitleColumn, item->text(ItemKey::title));
        // The sign is taken from the kind: an amount of 50 with kind 1 shows as -50,00.
        const double amount = item->floatValue(ItemKey::amount)
                              * (item->integerValue(ItemKey::kind) == 1 ? -1 : 1);
        set(AmountColumn, german().toString(amount, 'f', 2));
        set(AccountColumn, item->text(ItemKey::account));
        set(CategoryColumn, item->text(ItemKey::group));
        set(PdfColumn, QFileInfo(item->text(ItemKey::filePath)).fileName());
        if (moneyMoney) {
            // MoneyMoney rows get their VAT here: a flag and the tag of a configured rate.
            auto *flag = new QCheckBox(m_table);
            // Set before the signals are connected, so showing the stored state writes nothing
            // back.
            flag->setChecked(item->boolValue(ItemKey::taxBool));
            m_table->setCellWidget(row, VatColumn, flag);
            auto *tag = new QComboBox(m_table);
            tag->addItem(tr("keiner"));
            for (int t = 1; t <= 3; ++t) {
                const std::optional<float> rate = rates.rateOf(t);
                tag->addItem(rate ? tr("Satz %1 (%2 %)").arg(t).arg(german().toString(*rate))
                                  : tr("Satz %1 (nicht eingerichtet)").arg(t));
            }
            // With these two the index in the list is the tag itself: 0 for none, 1 to 3 for the
            // rates, 4 and 5 for the entries without a rate. A new entry in between would shift
            // the stored meaning.
            tag->addItems({tr("steuerfrei"), tr("nicht steuerbar")});
            // Clamped for display only: a stored 7 would show as the last entry while the row
            // keeps its 7.
            tag->setCurrentIndex(int(qBound(qint64(0), item->integerValue(ItemKey::taxTag), qint64(5))));
            // A rate, tax-free or non-taxable means the row is marked; "keiner" unmarks it.
            connect(tag, &QComboBox::activated, this, [item, flag](int index) {
                ImportFields::setInt(*item, ItemKey::taxTag, index);
                // Writes taxBool indirectly, through the `toggled` handler below. When the flag
                // already has that state no signal comes, and none is needed.
                flag->setChecked(index != 0);
            });
            connect(flag, &QCheckBox::toggled, this, [item, tag](bool on) {
                ImportFields::setBool(*item, ItemKey::taxBool, on);
                // Unticking also takes the tag away, so no unmarked row keeps a rate. The
                // setCurrentIndex does not fire `activated`, so the two handlers cannot call each
                // other in a loop.
                if (!on) {
                    ImportFields::setInt(*item, ItemKey::taxTag, 0);
                    tag->setCurrentIndex(0);
                }
            });
            m_table->setCellWidget(row, TagColumn, tag);
            // Wide enough for the longest rate ("Satz 3 (nicht eingerichtet)") beside the grid
            // line: all rows offer the same.
            if (row == 0) {
                const int grid = m_table->showGrid() ? 1 : 0;
                m_table->setColumnWidth(
                    TagColumn, std::max(tag->sizeHint().width() + grid,
                                        m_table->horizontalHeader()->sectionSizeHint(TagColumn)));
            }
        } else {
            // Rows of the other programs show their VAT as plain text; it cannot be changed here.
            const bool vat = item->boolValue(ItemKey::taxBool);
            set(VatColumn, vat ? tr("ja") : tr("nein"));
            set(TagColumn, vat ? german().toString(item->floatValue(ItemKey::taxPerecent)) + " %"
                               : QString());
        }
    }
    m_outsideNote->setVisible(outside > 0);
    // Rows are counted as outside only when there is a period, so its name is at hand for the
    // note.
    if (m_span && outside > 0) {
        m_outsideNote->setText(
            UiText("Die hervorgehobenen Daten liegen nicht im Zeitraum „%1“. Die Posten werden "
                   "trotzdem dort importiert.")
                .shown()
                .arg(m_span->name()));
    }
    // Cleared before updateState, when the table is complete.
    m_filling = false;
    updateState();
}

// The one place that sets the progress text and enables the date choice and the import button. It
// has to run after whatever may change the session's answers: a refill, an applied date or the end
// of the downloads.
void ImportPreviewSheet::updateState()
{
    const PdfDownloader &downloads = m_session->downloads();
    // Without PDFs to fetch the line is hidden instead of showing "0 von 0 PDFs".
    m_progress->setVisible(downloads.total() > 0);
    m_progress->setText(tr("%1 von %2 PDFs").arg(downloads.done()).arg(downloads.total()));
    m_date->setEnabled(m_session->canChooseDate());
    m_import->setEnabled(m_session->canImport());
}

void ImportPreviewSheet::downloadsFinished()
{
    // Comes before the alert, so that the sheet behind it already shows the final count and button
    // state.
    updateState();
    const QStringList failures = m_session->downloads().failures();
    if (failures.isEmpty())
        return;
    Alerts::current().run("Hinweis!",
                          UiText(tr("Diese Rechnungen wurden ohne PDF übernommen:") + QStringLiteral("\n\n")
                                 + failures.join(QLatin1Char('\n'))),
                          {"OK"});
}

// Stores the preview rows through the session and closes the sheet only on success; after an error
// it stays open with its choices, so the user can change them or cancel.
void ImportPreviewSheet::doTheImport()
{
    // Asked again because the button shows only the answer of the last updateState.
    if (!m_session->canImport())
        return;
    const auto outcome = m_session->importInto(m_items, m_client);
    if (!outcome.ok()) {
        Alerts::current().run("Fehler!", UiText(outcome.error), {"OK"});
        return;
    }
    // Closes the sheet before the notices appear. From here on only the local `outcome` is used,
    // not the session.
    accept();
    if (outcome.value.skipped > 0) {
        Alerts::current().run(
            "Hinweis!", UiText(ImportSession::skippedText(outcome.value.skipped, outcome.value.total)),
            {"OK"});
    }
    ImportNotices::showCentShifts(outcome.value.shifts);
}

// The menu paths in these texts repeat the item labels of ImportFeature, so a renamed item has to
// be changed here too. There is no default case: a program added to the enum shows no hint until
// it gets its own.
void ImportPreviewSheet::showHint()
{
    // On Linux the other program's export reaches Kolvar as a file: how to hand it over.
    switch (m_session->program()) {
    case ImportSession::Program::GrandTotal:
        Alerts::current().run(
            "GrandTotal Import",
            "Wähle in GrandTotal über den Menüpunkt \"Senden an > Kolvar Pro\" den für Kolvar "
            "passenden Zeitraum und sichere die Daten als Datei mit der Endung „.kolpro“. Öffne "
            "diese Datei dann in Kolvar über „Datei → Importieren → GrandTotal-Rechnungen …“ oder "
            "mit einem Doppelklick im Dateimanager.",
            {"OK"});
        break;
    case ImportSession::Program::Lumo:
        Alerts::current().run(
            "Lumo Import",
            "Wähle in Lumo über den Menüpunkt \"Rechnungen an Kolvar senden …\" den für Kolvar "
            "passenden Zeitraum und sichere die Daten als Datei mit der Endung „.kollumo“. Öffne "
            "diese Datei dann in Kolvar über „Datei → Importieren → Lumo-Rechnungen …“ oder mit "
            "einem Doppelklick im Dateimanager.",
            {"OK"});
        break;
    case ImportSession::Program::MoneyMoney:
        Alerts::current().run(
            "MoneyMoney Hinweis",
            "Wähle in MoneyMoney den für Kolvar passenden Zeitraum und über den Menüpunkt \"Sende "
            "Umsätze an Nivra Kolvar Pro\" sichere die Umsätze als Datei mit der Endung „.kolmm“. "
            "Öffne diese Datei dann in Kolvar über „Datei → Importieren → MoneyMoney-Umsätze …“ "
            "oder mit einem Doppelklick im Dateimanager.",
            {"OK"});
        break;
    }
}

// The cancel button, Escape and closing the window all end up here, so the session is cancelled on
// each of these ways out, before the dialog goes. A successful import leaves through accept and
// skips this.
void ImportPreviewSheet::reject()
{
    m_session->cancel();
    QDialog::reject();
}
