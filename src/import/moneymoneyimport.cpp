/*
 * Turns a MoneyMoney export into preview entries and later fills in their date, account and VAT.
 * check() has to pass first, because build() converts the values without testing them again.
 * build() keeps each source transaction in the entry under `misc6`, from which applyDate() reads
 * the dates once a source is chosen. applyDate() and computeVat() go through all entries before
 * they change the first one, so a refusal leaves the preview as it was.
 */
#include "import/moneymoneyimport.h"

#include "foundation/amountreader.h"
#include "import/plistcheck.h"
#include "model/recordkeys.h"
#include "platform/alerts.h"

#include <QObject>

namespace MoneyMoneyImport {

namespace {

QString label(qsizetype i)
{
    // Counts from one for the reader: index 0 is reported as "Umsatz 1".
    return QObject::tr("Umsatz %1").arg(i + 1);
}

} // namespace

Result<QVariantList> check(const QVariant &root)
{
    using PlistCheck::Kind;
    if (root.typeId() != QMetaType::QVariantMap)
        return Result<QVariantList>::failure(QObject::tr("keine Liste von Umsätzen"));
    // Settles that `items` is a list of dictionaries, on which the toMap() of each element below
    // relies.
    const QString fault = PlistCheck::check(root.toMap(), QStringLiteral("items"),
                                            Kind::ArrayOfDictionaries, true, QObject::tr("Datei"));
    if (!fault.isEmpty())
        return Result<QVariantList>::failure(fault);
    const QVariantList transactions = root.toMap().value(QStringLiteral("items")).toList();
    // Only the amount is required. The other keys may be missing, and build() and applyDate() deal
    // with their absence; when present they must have the given kind.
    static const struct
    {
        const char *key;
        Kind kind;
        bool required;
    } rules[] = {{"amount", Kind::Amount, true},    {"name", Kind::Text, false},
                 {"purpose", Kind::Text, false},    {"category", Kind::Text, false},
                 {"comment", Kind::Text, false},    {"valueDate", Kind::Date, false},
                 {"bookingDate", Kind::Date, false}};
    for (qsizetype i = 0; i < transactions.size(); ++i) {
        for (const auto &rule : rules) {
            const QString f = PlistCheck::check(transactions[i].toMap(), QString::fromLatin1(rule.key),
                                                rule.kind, rule.required, label(i));
            if (!f.isEmpty())
                return Result<QVariantList>::failure(f);
        }
    }
    return Result<QVariantList>::success(transactions);
}

QList<ItemPtr> build(const QVariantList &transactions, CentShift::Sources *shifted)
{
    using namespace ItemKey;
    QList<ItemPtr> items;
    items.reserve(transactions.size());
    for (const QVariant &element : transactions) {
        const QVariantMap transaction = element.toMap();
        // check() let only amounts through; -0 reads 0, an income.
        const double read =
            AmountReader::checked(transaction.value(QStringLiteral("amount")).toDouble())
                .value_or(0.0);
        // Sign and stored fields are taken from the float, while noteRead() gets the double as it
        // was read, so that a difference between the two can still be noticed.
        const float a = float(read);
        const bool expense = a < 0.0f;
        auto item = ImportMath::newEntry();
        CentShift::noteRead(shifted, *item, read);
        // Kind 1 is an expense and 2 an income; an amount of zero counts as income.
        ImportFields::setInt(*item, kind, expense ? 1 : 2);
        // The entry's amount has no sign, as the kind carries the direction: -12.5 gives -12.5 +
        // 25 = 12.5. computeVat() depends on this when it restores the sign.
        ImportFields::setFloat(*item, amount, expense ? a - 2.0f * a : a);
        ImportFields::setFloat(*item, taxPerecent, 0.0f);
        ImportFields::setInt(*item, taxTag, 0);
        // Takes the signed amount, unlike the `amount` field above.
        ImportMath::writeAmountFields(*item, a, false, 0.0f);
        ImportFields::setText(*item, title, QStringLiteral("%1 | %2").arg(
                                   PlistCheck::text(transaction.value(QStringLiteral("name"))),
                                   PlistCheck::text(transaction.value(QStringLiteral("purpose")))));
        // The whole transaction stays with the entry; without it applyDate() would find no date
        // and refuse.
        item->setValue(misc6, Value::other(transaction));
        ImportFields::setText(*item, account, QString());
        // A missing category removes the group from the entry, whereas one that is present but
        // empty is stored as empty text.
        if (transaction.contains(QStringLiteral("category")))
            ImportFields::setText(*item, group, transaction.value(QStringLiteral("category")).toString());
        else
            item->properties().remove(group);
        if (transaction.contains(QStringLiteral("comment")))
            ImportFields::setText(*item, comment, transaction.value(QStringLiteral("comment")).toString());
        items.append(item);
    }
    return items;
}

Result<void> applyDate(const QList<ItemPtr> &items, int source)
{
    // Any source other than ValueDate, even an unknown number, selects the booking date.
    const QString key = source == ValueDate ? QStringLiteral("valueDate")
                                            : QStringLiteral("bookingDate");
    // Dates are gathered first and written in a second loop, so a transaction without one, even
    // the last, stops the choice before any entry has changed. Both loops run over the same list,
    // so index i pairs each date with its entry.
    QList<QDateTime> dates;
    for (const ItemPtr &item : items) {
        const QVariant date = item->value(ItemKey::misc6).toVariant().toMap().value(key);
        if (!date.isValid()) {
            return Result<void>::failure(
                QObject::tr("Der Umsatz „%1“ hat kein solches Datum. Es wurde kein Datum geändert.")
                    .arg(item->text(ItemKey::title)));
        }
        dates.append(date.toDateTime());
    }
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setValue(ItemKey::date, Value::date(dates[i]));
    return Result<void>::success();
}

void lookUpAccounts(const QList<ItemPtr> &items, const RecordList<Account> &accounts)
{
    if (!accounts || accounts->isEmpty())
        return;
    for (const ItemPtr &item : items) {
        const QString title = item->text(ItemKey::account);
        if (title.size() <= 1)
            continue;
        // With duplicate titles the first account in the list wins. An entry without a match keeps
        // its account text and number.
        for (const std::shared_ptr<Account> &account : *accounts) {
            if (account->text(AccountKey::title) == title) {
                ImportFields::setText(*item, ItemKey::account, account->text(AccountKey::title));
                ImportFields::setText(*item, ItemKey::accountNumber, account->text(AccountKey::number));
                break;
            }
        }
    }
}

Result<void> computeVat(const QList<ItemPtr> &items, const ConfiguredRates &rates)
{
    using namespace ItemKey;
    // Tax-free (4) and non-taxable (5) turnover carries the mark without a rate: its VAT is 0.
    const auto rateFree = [](qint64 tag) { return tag == 4 || tag == 5; };
    // First pass, which only checks. A row passes when it is not marked with VAT, has a rate-free
    // tag, or has a tag with a configured rate. Tag 0 gets its own message only if no rate is
    // configured for it.
    for (const ItemPtr &item : items) {
        const qint64 tag = item->integerValue(taxTag);
        if (!item->boolValue(taxBool) || rateFree(tag) || rates.rateOf(tag))
            continue;
        // "keiner" is no rate the settings could lack: the row asks for a choice.
        if (tag == 0) {
            return Result<void>::failure(
                QObject::tr("Der Umsatz „%1“ ist mit „USt“ markiert, aber es ist kein Steuersatz "
                            "gewählt. Es wurde nichts importiert.")
                    .arg(Alerts::quoted(item->text(title))));
        }
        return Result<void>::failure(
            QObject::tr("Der Umsatz „%1“ ist mit Umsatzsteuer markiert, aber sein Steuersatz "
                        "ist in den Einstellungen nicht eingerichtet. Es wurde nichts "
                        "importiert.")
                .arg(Alerts::quoted(item->text(title))));
    }
    // Second pass, which writes. It must use the same rates and the same rate-free test as the
    // first.
    for (const ItemPtr &item : items) {
        const qint64 k = item->integerValue(kind);
        if (k != 1 && k != 2)
            continue;
        const float a = float(item->floatValue(amount));
        const bool withVat = item->boolValue(taxBool);
        const qint64 tag = item->integerValue(taxTag);
        // The dereference relies on the first pass, which has returned already if a marked row's
        // tag had no rate.
        const float r = withVat && !rateFree(tag) ? *rates.rateOf(tag) : 0.0f;
        // Gives an expense its minus sign back, as build() passes it: 12.5 becomes 12.5 - 25 =
        // -12.5.
        ImportMath::writeAmountFields(*item, k == 1 ? a - 2.0f * a : a, withVat, r);
        ImportFields::setFloat(*item, taxPerecent, r);
        // An unmarked row loses a tag chosen earlier; a marked rate-free row keeps 4 or 5, with a
        // rate of 0.
        if (!withVat)
            ImportFields::setInt(*item, taxTag, 0);
    }
    return Result<void>::success();
}

} // namespace MoneyMoneyImport
