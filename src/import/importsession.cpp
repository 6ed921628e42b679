/*
 * Takes an exported property list through loading, checking, building, the choice of a date and
 * the append to a period. The entries live in m_preview as shared pointers, so a change made
 * through one copy of the list shows in the others. open() comes first, and importInto() refuses
 * until applyDate() has succeeded and the PDF downloads, which run beside these steps, are
 * finished. The settings carry the account and category of the invoice imports from one run to the
 * next. m_imported decides at destruction whether the downloads are discarded.
 */
#include "import/importsession.h"

#include "import/csvimport.h"
#include "app/firststeps.h"
#include "attachments/attachmentstore.h"
#include "import/moneymoneyimport.h"
#include "import/plistcheck.h"
#include "import/plistloader.h"
#include "model/recordkeys.h"
#include "platform/alerts.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"

#include <QDateTime>

ImportSession::ImportSession(Program program, Settings &settings, QObject *parent)
    : QObject(parent)
    , m_program(program)
    , m_settings(settings)
{
    // canImport() depends on the downloads being finished, so their progress has to reach whoever
    // listens to changed().
    connect(&m_downloads, &PdfDownloader::progress, this, &ImportSession::changed);
}

ImportSession::~ImportSession()
{
    // Covers a session dropped without cancel() and one whose import was refused; after cancel()
    // the downloads are discarded a second time.
    if (!m_imported)
        m_downloads.discardAll();
}

QString ImportSession::programName() const
{
    switch (m_program) {
    case Program::GrandTotal:
        return QStringLiteral("GrandTotal");
    case Program::Lumo:
        return QStringLiteral("Lumo");
    case Program::MoneyMoney:
        return QStringLiteral("MoneyMoney");
    }
    return QString();
}

// The failing returns come before m_preview and m_shifted are set and before a download is queued,
// so a refused file leaves both members as they were.
Result<void> ImportSession::open(const QString &path, InvoiceImport::GrandTotalKind kind)
{
    const Result<QVariant> root = PlistLoader::loadFile(path);
    if (!root.ok())
        return Result<void>::failure(root.error);
    const ConfiguredRates rates = ConfiguredRates::fromSettings(m_settings);
    InvoiceImport::Choice choice;
    // The test with contains() keeps two cases apart: a key never stored leaves the choice unset
    // and the entries' field untouched, while a stored empty title is written into them.
    if (m_settings.contains(lumoAccountKey))
        choice.account = m_settings.stringForKey(lumoAccountKey);
    if (m_settings.contains(lumoCategoryKey))
        choice.category = m_settings.stringForKey(lumoCategoryKey);

    QList<ItemPtr> preview;
    CentShift::Sources shifted;
    switch (m_program) {
    case Program::GrandTotal: {
        const Result<QVariantList> invoices = InvoiceImport::checkGrandTotal(root.value);
        if (!invoices.ok())
            return Result<void>::failure(invoices.error);
        // 0 is also what applyDate() stores after a refusal: no date source is in force for the
        // new preview.
        m_settings.setValue(gtDateTagKey, 0);
        const AttachmentStore store(m_settings);
        // An unusable folder ends in success with an empty preview, so callers have to look at
        // folderWarning() as well as at the result.
        if (!AttachmentStore::isUsableFolder(store.folder())) {
            m_folderWarning =
                AttachmentStore::folderAlertText(AttachmentStore::FolderUse::InvoicePdfs);
            break;
        }
        Result<QList<ItemPtr>> built =
            InvoiceImport::buildGrandTotal(invoices.value, kind, rates, choice, &shifted);
        if (!built.ok())
            return Result<void>::failure(built.error);
        preview = std::move(built.value);
        // The url is read from the invoice in misc6, which applyGrandTotalDate() clears, so the
        // downloads must be queued before a date is applied.
        if (kind == InvoiceImport::GrandTotalKind::PerInvoice) {
            const Properties::KeyId invoiceKey = EntryKeys::ids().misc6;
            const QString urlKey = QStringLiteral("url");
            const QString nameKey = QStringLiteral("name");
            for (const ItemPtr &item : std::as_const(preview)) {
                // Held in a named variable so that the reference taken on the next line does not
                // point into a temporary.
                const QVariant held = ImportFields::valueOf(*item, invoiceKey).toVariant();
                const QVariantMap &invoice = PlistCheck::mapOf(held);
                const auto url = invoice.constFind(urlKey);
                if (url != invoice.cend())
                    m_downloads.enqueue(item, url->toString(),
                                        PlistCheck::text(invoice.value(nameKey)), store);
            }
        }
        break;
    }
    case Program::Lumo: {
        const Result<QVariantList> invoices = InvoiceImport::checkLumo(root.value);
        if (!invoices.ok())
            return Result<void>::failure(invoices.error);
        Result<QList<ItemPtr>> built =
            InvoiceImport::buildLumo(invoices.value, rates, choice, &shifted);
        if (!built.ok())
            return Result<void>::failure(built.error);
        preview = std::move(built.value);
        m_settings.setValue(lumoDateTagKey, 0);
        break;
    }
    case Program::MoneyMoney: {
        const Result<QVariantList> transactions = MoneyMoneyImport::check(root.value);
        if (!transactions.ok())
            return Result<void>::failure(transactions.error);
        preview = MoneyMoneyImport::build(transactions.value, &shifted);
        m_settings.setValue(mmDateTagKey, 0);
        // Unlike the invoice imports, which start from the stored account and category, this one
        // clears its own, so both choices start empty.
        m_settings.setValue(mmAccountKey, QString());
        m_settings.setValue(mmCategoryKey, QString());
        break;
    }
    }
    // MoneyMoney entries keep the order build() gave them.
    if (m_program != Program::MoneyMoney)
        InvoiceImport::sortByNumber(preview);
    // Both are replaced together because m_shifted is looked up by the address of an entry, and
    // m_preview keeps those entries alive.
    m_preview = std::move(preview);
    m_shifted = std::move(shifted);
    Q_EMIT changed();
    return Result<void>::success();
}

QString ImportSession::rememberedAccount() const
{
    return m_program == Program::MoneyMoney ? QString() : m_settings.stringForKey(lumoAccountKey);
}

QString ImportSession::rememberedCategory() const
{
    return m_program == Program::MoneyMoney ? QString() : m_settings.stringForKey(lumoCategoryKey);
}

Result<void> ImportSession::applyDate(int source)
{
    // A second GrandTotal choice does nothing and reports success: the first one removed the
    // invoices from the entries, so there are no dates left to read.
    if (!canChooseDate())
        return Result<void>::success();
    Result<void> applied;
    switch (m_program) {
    case Program::GrandTotal:
        if (source < InvoiceImport::DueDate || source > InvoiceImport::SentDate)
            return Result<void>::success();
        applied = InvoiceImport::applyGrandTotalDate(m_preview, source,
                                                     QDateTime::currentDateTimeUtc());
        // A refusal resets the stored tag but not m_dateApplied. In a Lumo import a refused second
        // choice thus leaves the dates of the first in place and the import possible.
        m_settings.setValue(gtDateTagKey, applied.ok() ? source : 0);
        break;
    case Program::Lumo:
        if (source < InvoiceImport::DueDate || source > InvoiceImport::SentDate)
            return Result<void>::success();
        applied = InvoiceImport::applyLumoDate(m_preview, source);
        m_settings.setValue(lumoDateTagKey, applied.ok() ? source : 0);
        break;
    case Program::MoneyMoney:
        applied = MoneyMoneyImport::applyDate(m_preview, source);
        m_settings.setValue(mmDateTagKey, applied.ok() ? source : 0);
        break;
    }
    if (applied.ok())
        m_dateApplied = true;
    // Sent after a refusal too, since the stored tag may have changed.
    Q_EMIT changed();
    return applied;
}

ConfiguredRates ImportSession::rates() const
{
    return ConfiguredRates::fromSettings(m_settings);
}

void ImportSession::setAccountForAll(const QString &title)
{
    // GrandTotal and Lumo share one key, so an account chosen in one is the starting value of the
    // other's next open().
    m_settings.setValue(m_program == Program::MoneyMoney ? mmAccountKey : lumoAccountKey, title);
    // Only the title is written here; the account's number is added by the lookup in importInto().
    for (const ItemPtr &item : std::as_const(m_preview))
        ImportFields::setText(*item, ItemKey::account, title);
    Q_EMIT changed();
}

void ImportSession::setCategoryForAll(const QString &title)
{
    m_settings.setValue(m_program == Program::MoneyMoney ? mmCategoryKey : lumoCategoryKey, title);
    for (const ItemPtr &item : std::as_const(m_preview))
        ImportFields::setText(*item, ItemKey::group, title);
    Q_EMIT changed();
}

Result<ImportSession::Outcome> ImportSession::importInto(ListController &items,
                                                         const ClientPtr &client)
{
    if (!items.canInsert())
        return Result<Outcome>::failure(tr("Bitte wähle zuerst eine Abrechnung aus."));
    // Checked before anything is changed, as the steps below alter entries and discard PDFs.
    if (!canImport())
        return Result<Outcome>::failure(tr("Bitte wähle zuerst ein Datum für alle Posten."));
    const RecordList<Account> accounts = client ? client->accounts() : RecordList<Account>();
    Outcome outcome;
    outcome.total = int(m_preview.size());
    // Copies the pointers, not the entries: what computeVat() and lookUpAccounts() write through
    // m_preview in the MoneyMoney branch reaches toAppend too.
    QList<ItemPtr> toAppend = m_preview;
    if (m_program == Program::MoneyMoney) {
        const Result<void> vat = MoneyMoneyImport::computeVat(
            m_preview, ConfiguredRates::fromSettings(m_settings));
        if (!vat.ok())
            return Result<Outcome>::failure(vat.error);
        MoneyMoneyImport::lookUpAccounts(m_preview, accounts);
    } else {
        if (m_program == Program::GrandTotal) {
            const InvoiceImport::Split split =
                InvoiceImport::dropPresent(m_preview, items.content());
            // The PDFs of skipped entries would belong to no entry in the period.
            m_downloads.discard(split.skipped);
            toAppend = split.toAppend;
            outcome.skipped = int(split.skipped.size());
        }
        // Only the entries that go into the period need their accounts and VAT.
        InvoiceImport::lookUpAccounts(toAppend, accounts);
        InvoiceImport::computeVat(toAppend);
    }
    outcome.appended = int(toAppend.size());
    // Walks toAppend rather than the preview, so a skipped entry is not reported as a cent off.
    for (const ItemPtr &item : std::as_const(toAppend)) {
        const auto read = m_shifted.constFind(item.get());
        if (read != m_shifted.cend()) {
            outcome.shifts.append(
                {QStringLiteral("„%1“").arg(Alerts::quoted(item->text(ItemKey::title), 60)), *read,
                 float(*read)});
        }
    }
    CsvImport::appendEntries(items, toAppend);
    // Set only after the append, so that each refusal above still lets the destructor discard the
    // PDFs.
    m_imported = true;
    // Imported entries open what waits for the first entry, as a typed one does.
    FirstSteps::noteImported(m_settings, outcome.appended);
    return Result<Outcome>::success(outcome);
}

void ImportSession::cancel()
{
    // Does not look at m_imported as the destructor does, so it belongs before a successful
    // importInto().
    m_downloads.discardAll();
}

QString ImportSession::skippedText(int skipped, int total)
{
    // skippedText(2, 10) begins "2 von insgesamt 10 Posten": the first arg() fills %1, the second
    // %2.
    return QStringLiteral("%1 von insgesamt %2 Posten wurden nicht importiert, da sie bereits in "
                          "der Abrechnung vorhanden waren. Tu dir daher selber den Gefallen und "
                          "überprüfe bitte noch einmal, was du importieren wolltest, was du in "
                          "GrandTotal exportiert hast und was in Kolvar jetzt tatsächlich "
                          "vorhanden ist.")
        .arg(skipped)
        .arg(total);
}
