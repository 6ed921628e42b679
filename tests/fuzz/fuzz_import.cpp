// Feeds arbitrary files to one importer, chosen at build time by KOLVAR_FUZZ_IMPORTER (1 CSV,
// 2 GrandTotal, 3 Lumo, 4 MoneyMoney): read, check, build the entries, choose each date source,
// compute the VAT and append them to a scratch period. No network (the PDF downloads are not
// started) and no alerts. Besides never crashing, a refused file must build nothing.
#include "import/csvimport.h"
#include "import/invoiceimport.h"
#include "import/moneymoneyimport.h"
#include "import/plistloader.h"
#include "model/account.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "platform/listcontroller.h"
#include "platform/recordlistref.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#ifndef KOLVAR_FUZZ_IMPORTER
#error "KOLVAR_FUZZ_IMPORTER chooses the importer"
#endif

namespace {

const ConfiguredRates rates = ConfiguredRates::of(19.0f, 7.0f, std::nullopt);

// A chart with the accounts the import's choice names, so that looking them up finds one.
const RecordList<Account> &chart()
{
    static const RecordList<Account> accounts = [] {
        auto list = makeList<Account>();
        for (const auto &[title, number] : {std::pair{"Erlöse", "8400"}, {"Kunden", "1400"}}) {
            auto account = std::make_shared<Account>();
            account->setValue(AccountKey::title, Value::text(QString::fromUtf8(title)));
            account->setValue(AccountKey::number, Value::text(QString::fromUtf8(number)));
            list->append(account);
        }
        return list;
    }();
    return accounts;
}

void appendToScratchPeriod(const QList<ItemPtr> &items)
{
    ListController period;
    period.setContent(RecordListRef(makeList<Item>()));
    const qsizetype before = period.content().size();
    CsvImport::appendEntries(period, items);
    if (period.content().size() != before + items.size())
        std::abort();
}

void importCsv(const QByteArray &data)
{
    const QString path =
        QDir::tempPath() + QStringLiteral("/kolvar-fuzz-import-%1.csv").arg(::getpid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(data);
    file.close();
    const auto rows = CsvImport::readFile(path);
    QFile::remove(path);
    if (!rows.ok())
        return;
    const auto built = CsvImport::buildEntries(rows.value, rates);
    if (!built.ok()) {
        if (!built.value.isEmpty() || built.error.isEmpty())
            std::abort();
        return;
    }
    if (built.value.size() != rows.value.rowCount())
        std::abort();
    appendToScratchPeriod(built.value);
}

void importInvoices(const QByteArray &data, bool grandTotal)
{
    const auto root = PlistLoader::loadData(data);
    if (!root.ok())
        return;
    const auto invoices = grandTotal ? InvoiceImport::checkGrandTotal(root.value)
                                     : InvoiceImport::checkLumo(root.value);
    if (!invoices.ok())
        return;
    for (auto kind : {InvoiceImport::GrandTotalKind::PerInvoice, InvoiceImport::GrandTotalKind::PerLine}) {
        InvoiceImport::Choice choice{QStringLiteral("Erlöse"), QStringLiteral("Kunden")};
        auto built = grandTotal ? InvoiceImport::buildGrandTotal(invoices.value, kind, rates, choice)
                                : InvoiceImport::buildLumo(invoices.value, rates, choice);
        if (!built.ok())
            continue;
        InvoiceImport::sortByNumber(built.value);
        for (int source = 0; source <= 3; ++source) {
            if (grandTotal)
                (void)InvoiceImport::applyGrandTotalDate(built.value, source,
                                                         QDateTime::currentDateTimeUtc());
            else
                (void)InvoiceImport::applyLumoDate(built.value, source);
        }
        InvoiceImport::lookUpAccounts(built.value, chart());
        InvoiceImport::computeVat(built.value);
        const auto split = InvoiceImport::dropPresent(built.value, {});
        if (split.toAppend.size() + split.skipped.size() != built.value.size())
            std::abort();
        appendToScratchPeriod(split.toAppend);
        if (!grandTotal)
            break;
    }
}

void importMoneyMoney(const QByteArray &data)
{
    const auto root = PlistLoader::loadData(data);
    if (!root.ok())
        return;
    const auto transactions = MoneyMoneyImport::check(root.value);
    if (!transactions.ok())
        return;
    const QList<ItemPtr> items = MoneyMoneyImport::build(transactions.value);
    for (int source = 0; source <= 1; ++source)
        (void)MoneyMoneyImport::applyDate(items, source);
    // Marks as a user sets them: rates that are set up and tax-free turnover, until a fifth
    // entry names the third rate, which is not set up (then nothing is imported).
    constexpr qint64 tags[] = {1, 2, 4, 5, 3};
    for (qsizetype i = 0; i < items.size(); ++i) {
        ImportFields::setBool(*items[i], QStringLiteral("taxBool"), i % 2 == 0);
        ImportFields::setInt(*items[i], QStringLiteral("taxTag"), tags[i % 5]);
    }
    MoneyMoneyImport::lookUpAccounts(items, chart());
    if (MoneyMoneyImport::computeVat(items, rates).ok())
        appendToScratchPeriod(items);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    switch (KOLVAR_FUZZ_IMPORTER) {
    case 1:
        importCsv(bytes);
        break;
    case 2:
        importInvoices(bytes, true);
        break;
    case 3:
        importInvoices(bytes, false);
        break;
    case 4:
        importMoneyMoney(bytes);
        break;
    }
    return 0;
}
