/*
 * Turns the invoices of a GrandTotal or Lumo export into income entries in stages, each relying on
 * the one before. The check functions test types and required keys, so the build functions can
 * read values without testing them again. Building stores the whole invoice in misc6 of each
 * entry, because the date source is chosen only later and the apply functions read the date from
 * there. Before the append, dropPresent() compares the ids in misc3, and lookUpAccounts() and
 * computeVat() complete the entries. Faults come back as a text naming the invoice or line, and a
 * build that fails hands out no entries at all.
 */
#include "import/invoiceimport.h"

#include "foundation/amountreader.h"
#include "import/plistcheck.h"
#include "model/recordkeys.h"
#include "platform/listcontroller.h"
#include "platform/recordlistref.h"

#include <QObject>
#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace InvoiceImport {

namespace {

using PlistCheck::Kind;

// An amount the checks let through; -0 reads 0.
double amountOf(const QVariant &value)
{
    // An amount AmountReader refuses would become 0 here, which is why the rules must have tested
    // the field as Kind::Amount beforehand.
    return AmountReader::checked(value.toDouble()).value_or(0.0);
}

QString invoiceLabel(qsizetype i)
{
    return QObject::tr("Rechnung %1").arg(i + 1);
}

QString lineLabel(qsizetype i, qsizetype j)
{
    // Indexes count from 0, the labels from 1: lineLabel(1, 0) is "Rechnung 2, Posten 1".
    return QObject::tr("Rechnung %1, Posten %2").arg(i + 1).arg(j + 1);
}

// What one key of a record must hold. A key that is not required may be missing, but if it is
// there its value must still fit the kind.
struct KeyRule
{
    KeyRule(const char *name, Kind kind, bool required)
        : key(QString::fromLatin1(name))
        , kind(kind)
        , required(required)
    {}
    QString key;
    Kind kind;
    bool required;
};

// The first fault of a record, in the order of the rules; its label is made only for a fault.
// One walk over the record's keys finds what the rules ask for.
template<typename Label>
QString checkAll(const QVariantMap &map, const std::vector<KeyRule> &rules, Label label)
{
    // One slot per rule, pointing into the map; null means the key is missing. The pointers hold
    // because the map is not changed meanwhile.
    std::vector<const QVariant *> found(rules.size(), nullptr);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        for (size_t r = 0; r < rules.size(); ++r) {
            if (!found[r] && it.key() == rules[r].key) {
                found[r] = &it.value();
                break;
            }
        }
    }
    for (size_t r = 0; r < rules.size(); ++r) {
        const KeyRule &rule = rules[r];
        // A value that is there must fit; a missing one passes unless the rule requires it.
        if (found[r] ? PlistCheck::fits(*found[r], rule.kind) : !rule.required)
            continue;
        // fits() and check() have to agree: an empty text returned here would count as no fault in
        // checkInvoices() and end the test of this record early.
        return PlistCheck::check(map, rule.key, rule.kind, rule.required, label());
    }
    return QString();
}

// Tests an invoice's own keys before its lines and stops at the first fault, so the message names
// the earliest one in file order. An empty list of invoices passes.
Result<QVariantList> checkInvoices(const QVariant &root, const std::vector<KeyRule> &invoiceRules,
                                   const std::vector<KeyRule> &lineRules)
{
    if (root.typeId() != QMetaType::QVariantList)
        return Result<QVariantList>::failure(QObject::tr("keine Liste von Rechnungen"));
    const QVariantList invoices = root.toList();
    const QString items = QStringLiteral("items");
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        if (invoices[i].typeId() != QMetaType::QVariantMap)
            return Result<QVariantList>::failure(
                QObject::tr("%1: keine Rechnung").arg(invoiceLabel(i)));
        const QVariantMap &invoice = PlistCheck::mapOf(invoices[i]);
        QString fault = checkAll(invoice, invoiceRules, [i] { return invoiceLabel(i); });
        if (!fault.isEmpty())
            return Result<QVariantList>::failure(fault);
        // Both rule lists require "items" as ArrayOfDictionaries, so the lines get no type test of
        // their own as the invoices do. The named variable keeps the list alive while the
        // reference is used.
        const QVariant linesValue = invoice.value(items);
        const QVariantList &lines = PlistCheck::listOf(linesValue);
        for (qsizetype j = 0; j < lines.size(); ++j) {
            fault = checkAll(PlistCheck::mapOf(lines[j]), lineRules,
                             [i, j] { return lineLabel(i, j); });
            if (!fault.isEmpty())
                return Result<QVariantList>::failure(fault);
        }
    }
    return Result<QVariantList>::success(invoices);
}

ItemPtr newIncome(const QVariantMap &invoice, const Choice &choice)
{
    auto item = ImportMath::newEntry();
    ImportFields::setInt(*item, EntryKeys::ids().kind, 2);
    // The invoice travels with the entry because its dates are needed after building.
    // applyGrandTotalDate() removes it once read; applyLumoDate() leaves it, so another source can
    // be chosen later.
    item->properties().set(EntryKeys::ids().misc6, Value::other(invoice));
    // An unset choice leaves the field as newEntry() made it; an empty title that is set is
    // written.
    if (choice.account)
        ImportFields::setText(*item, EntryKeys::ids().account, *choice.account);
    if (choice.category)
        ImportFields::setText(*item, EntryKeys::ids().group, *choice.category);
    return item;
}

// The rate of a GrandTotal line: 0 for none, else a configured rate's tag, or a fault.
struct LineRate
{
    int tag = 0;
    float rate = 0.0f;
};

// Tells three cases apart: no rate or 0 gives tag 0, a configured rate gives its tag and
// percentage, and a rate missing from the settings gives nothing, which the caller turns into a
// failure.
std::optional<LineRate> grandTotalRate(const QVariantMap &line, const ConfiguredRates &rates)
{
    const QVariant value = line.value(QStringLiteral("taxPercentage"));
    // A line without the key counts as 0 and so gets no VAT, without an error.
    const float p = value.isValid() ? float(value.toDouble()) : 0.0f;
    if (p == 0.0f)
        return LineRate{};
    const int tag = rates.tagFor(p);
    if (tag == 0)
        return std::nullopt;
    return LineRate{tag, p};
}

QString rateText(const QVariant &value)
{
    // Writes up to six significant digits with a decimal comma and no trailing zeros: 19 gives
    // "19", 7.5 gives "7,5".
    return QLocale(QLocale::German, QLocale::Germany).toString(value.toDouble(), 'g', 6);
}

void setVat(Item &item, const LineRate &rate)
{
    // Writes nothing for tag 0, so it cannot take back VAT set before; computeVat() writes the 0
    // tag for entries without VAT.
    if (rate.tag == 0)
        return;
    ImportFields::setBool(item, EntryKeys::ids().taxBool, true);
    ImportFields::setFloat(item, EntryKeys::ids().taxPerecent, rate.rate);
    ImportFields::setInt(item, EntryKeys::ids().taxTag, rate.tag);
}

QVariantMap invoiceOf(const Item &item)
{
    return ImportFields::valueOf(item, EntryKeys::ids().misc6).toVariant().toMap();
}

} // namespace

Result<QVariantList> checkGrandTotal(const QVariant &root)
{
    // The order matters, as checkAll() reports the first rule broken. "uid" is required because it
    // becomes the id by which dropPresent() recognises an entry; the dates are optional, since
    // applyGrandTotalDate() deals with missing ones.
    static const std::vector<KeyRule> invoiceRules{{"uid", Kind::TextOrInteger, true},
                          {"gross", Kind::Amount, true},
                          {"items", Kind::ArrayOfDictionaries, true},
                          {"name", Kind::TextOrInteger, false},
                          {"clientName", Kind::Text, false},
                          {"url", Kind::Text, false},
                          {"dateDue", Kind::Date, false},
                          {"datePaid", Kind::Date, false},
                          {"dateSent", Kind::Date, false}};
    static const std::vector<KeyRule> lineRules{{"uid", Kind::TextOrInteger, true},
                          {"cost", Kind::Amount, true},
                          {"name", Kind::Text, false},
                          {"taxPercentage", Kind::Number, false}};
    return checkInvoices(root, invoiceRules, lineRules);
}

// PerLine makes an entry of each line with its cost, PerInvoice one entry per invoice with its
// gross amount, reading the lines only for their rate. An invoice without lines thus gives no
// entry in the first case and one without VAT in the second.
Result<QList<ItemPtr>> buildGrandTotal(const QVariantList &invoices, GrandTotalKind kind,
                                       const ConfiguredRates &rates, const Choice &choice,
                                       CentShift::Sources *shifted)
{
    QList<ItemPtr> items;
    items.reserve(invoices.size());
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        const QVariantMap &invoice = PlistCheck::mapOf(invoices[i]);
        const QString client = PlistCheck::text(invoice.value(QStringLiteral("clientName")));
        const QString number = PlistCheck::text(invoice.value(QStringLiteral("name")));
        const QVariantList lines = invoice.value(QStringLiteral("items")).toList();
        std::optional<LineRate> invoiceRate;
        for (qsizetype j = 0; j < lines.size(); ++j) {
            const QVariantMap &line = PlistCheck::mapOf(lines[j]);
            const std::optional<LineRate> rate = grandTotalRate(line, rates);
            // A single unknown rate ends the whole build; the entries made so far are dropped with
            // the list.
            if (!rate) {
                return Result<QList<ItemPtr>>::failure(
                    QObject::tr("%1: Steuersatz %2 % ist in den Einstellungen nicht eingerichtet")
                        .arg(lineLabel(i, j),
                             rateText(line.value(QStringLiteral("taxPercentage")))));
            }
            if (kind == GrandTotalKind::PerLine) {
                ItemPtr item = newIncome(invoice, choice);
                // Both texts go into one arg() call, which fills the places at once: a "%2" inside
                // the client's name stays as it is.
                ImportFields::setText(*item, EntryKeys::ids().title,
                                QStringLiteral("%1 | %2").arg(
                                    client, PlistCheck::text(line.value(QStringLiteral("name")))));
                ImportFields::setText(*item, EntryKeys::ids().number, number);
                // The line's own uid, not the invoice's: with a shared id dropPresent() would keep
                // only the first line of each invoice.
                ImportFields::setText(*item, EntryKeys::ids().misc3, PlistCheck::text(line.value(QStringLiteral("uid"))));
                const double cost = amountOf(line.value(QStringLiteral("cost")));
                ImportFields::setFloat(*item, EntryKeys::ids().amount, float(cost));
                // Gets the double, since the float stored above may have lost digits: 1234567.89
                // becomes 1234567.875 in single precision.
                CentShift::noteRead(shifted, *item, cost);
                setVat(*item, *rate);
                items.append(item);
                continue;
            }
            // One entry can carry only one rate. Lines at 19 and 19 pass; 19 beside a line without
            // VAT is refused as well, because tag 0 differs from the tag of 19.
            if (invoiceRate && invoiceRate->tag != rate->tag) {
                return Result<QList<ItemPtr>>::failure(
                    QObject::tr("%1 hat Posten mit verschiedenen Steuersätzen. Bitte importiere "
                                "sie mit „Einzelne Posten anlegen …“.")
                        .arg(invoiceLabel(i)));
            }
            invoiceRate = rate;
        }
        if (kind == GrandTotalKind::PerInvoice) {
            ItemPtr item = newIncome(invoice, choice);
            ImportFields::setText(*item, EntryKeys::ids().title, client);
            ImportFields::setText(*item, EntryKeys::ids().number, number);
            ImportFields::setText(*item, EntryKeys::ids().misc3, PlistCheck::text(invoice.value(QStringLiteral("uid"))));
            const double gross = amountOf(invoice.value(QStringLiteral("gross")));
            ImportFields::setFloat(*item, EntryKeys::ids().amount, float(gross));
            CentShift::noteRead(shifted, *item, gross);
            // Unset only when the invoice has no lines.
            if (invoiceRate)
                setVat(*item, *invoiceRate);
            items.append(item);
        }
    }
    return Result<QList<ItemPtr>>::success(items);
}

// Works once per preview, because it removes the invoices it reads the dates from;
// ImportSession::canChooseDate() keeps a second call away. A missing due or sent date is replaced
// by `now`, the same moment for all entries, while a missing paid date refuses the whole choice.
Result<void> applyGrandTotalDate(const QList<ItemPtr> &items, int source, const QDateTime &now)
{
    const char *key = source == DueDate ? "dateDue"
                      : source == PaidDate ? "datePaid"
                      : source == SentDate ? "dateSent"
                                           : nullptr;
    if (!key)
        return Result<void>::success();
    // A pass of its own before the first write, so that a refusal leaves each entry with its date
    // and its invoice.
    if (source == PaidDate) {
        const QString paid = QStringLiteral("datePaid");
        for (const ItemPtr &item : items) {
            if (!invoiceOf(*item).contains(paid)) {
                return Result<void>::failure(QObject::tr(
                    "Nicht alle der Rechnungen, die du importieren möchtest, wurden in GrandTotal "
                    "als bezahlt markiert. Um Fehler und Duplikate in Kolvar zu vermeiden, können "
                    "diese Daten nicht mit ausgewähltem Bezahldatum importiert werden."));
            }
        }
    }
    const QString dateKey = QString::fromLatin1(key);
    const Properties::KeyId invoiceKey = EntryKeys::ids().misc6;
    for (const ItemPtr &item : items) {
        const QVariant held = ImportFields::valueOf(*item, invoiceKey).toVariant();
        const QVariant date = PlistCheck::mapOf(held).value(dateKey);
        item->properties().set(EntryKeys::ids().date,
                               Value::date(date.isValid() ? date.toDateTime() : now));
        // From here on the entry no longer carries the invoice, so anything else needed from it
        // must have been read before.
        ImportFields::setText(*item, EntryKeys::ids().misc6, QString());
    }
    return Result<void>::success();
}

Result<QVariantList> checkLumo(const QVariant &root)
{
    // No "uid" is asked for, and buildLumo() writes no misc3, so these entries have no id from the
    // file; importInto() runs dropPresent() for GrandTotal only.
    static const std::vector<KeyRule> invoiceRules{{"items", Kind::ArrayOfDictionaries, true},
                          {"title", Kind::Text, false},
                          {"number", Kind::TextOrInteger, false},
                          {"address", Kind::Text, false},
                          {"tax1Percent", Kind::Number, false},
                          {"tax2Percent", Kind::Number, false},
                          {"tax3Percent", Kind::Number, false},
                          {"status", Kind::Integer, false},
                          {"due", Kind::Date, false},
                          {"paid", Kind::Date, false},
                          {"sent", Kind::Date, false}};
    static const std::vector<KeyRule> lineRules{{"amount", Kind::Amount, true},
                          {"title", Kind::Text, false},
                          {"isTax1Applied", Kind::Bool, false},
                          {"isTax2Applied", Kind::Bool, false},
                          {"isTax3Applied", Kind::Bool, false}};
    return checkInvoices(root, invoiceRules, lineRules);
}

// Cuts at the first line feed, carriage return or paragraph separator: "Muster GmbH\nHauptstr. 1"
// gives "Muster GmbH". Text without a break comes back whole, and text that begins with one gives
// an empty string.
QString firstParagraph(const QString &address)
{
    for (qsizetype i = 0; i < address.size(); ++i) {
        const char16_t c = address[i].unicode();
        if (c == u'\n' || c == u'\r' || c == u'\u2029')
            return address.left(i);
    }
    return address;
}

// Makes one entry per line, so an invoice without lines adds none. Rates stand on the invoice and
// each line only says which of the three apply to it.
Result<QList<ItemPtr>> buildLumo(const QVariantList &invoices, const ConfiguredRates &rates,
                                 const Choice &choice, CentShift::Sources *shifted)
{
    QList<ItemPtr> items;
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        const QVariantMap invoice = invoices[i].toMap();
        const QString client = firstParagraph(PlistCheck::text(invoice.value(QStringLiteral("address"))));
        const QString invoiceTitle = PlistCheck::text(invoice.value(QStringLiteral("title")));
        const QString number = PlistCheck::text(invoice.value(QStringLiteral("number")));
        float percents[3];
        for (int k = 0; k < 3; ++k) {
            // The invoice's rates are fractions of 1, in single precision as stored.
            percents[k] = float(invoice.value(QStringLiteral("tax%1Percent").arg(k + 1)).toDouble())
                          * 100.0f;
        }
        const QVariantList lines = invoice.value(QStringLiteral("items")).toList();
        for (qsizetype j = 0; j < lines.size(); ++j) {
            const QVariantMap line = lines[j].toMap();
            ItemPtr item = newIncome(invoice, choice);
            ImportFields::setText(*item, EntryKeys::ids().title,
                            QStringLiteral("%1 | %2 | %3")
                                .arg(invoiceTitle, client,
                                     PlistCheck::text(line.value(QStringLiteral("title")))));
            ImportFields::setText(*item, EntryKeys::ids().number, number);
            const double amount = amountOf(line.value(QStringLiteral("amount")));
            ImportFields::setFloat(*item, EntryKeys::ids().amount, float(amount));
            CentShift::noteRead(shifted, *item, amount);
            // The highest-numbered applied rate decides; a rate of 0 is no VAT.
            for (int k = 0; k < 3; ++k) {
                // A rate that no line applies is not looked up and need not be configured; a
                // missing flag reads as not applied.
                if (!line.value(QStringLiteral("isTax%1Applied").arg(k + 1)).toBool()
                    || percents[k] == 0.0f)
                    continue;
                // Each applied rate is looked up, so an unknown one ends the import even if a
                // higher-numbered rate would have replaced it.
                const int tag = rates.tagForHundredths(percents[k]);
                if (tag == 0) {
                    return Result<QList<ItemPtr>>::failure(
                        QObject::tr("%1: Steuersatz %2 % ist in den Einstellungen nicht "
                                    "eingerichtet")
                            .arg(lineLabel(i, j),
                                 QLocale(QLocale::German, QLocale::Germany)
                                     .toString(double(percents[k]), 'f', 2)));
                }
                // Stores the configured rate rather than the product above, which rounding may
                // have moved. The dereference relies on rateOf() knowing each tag that
                // tagForHundredths() returns.
                setVat(*item, LineRate{tag, *rates.rateOf(tag)});
            }
            items.append(item);
        }
    }
    return Result<QList<ItemPtr>>::success(items);
}

// Collects all dates first and writes them in a second pass, so a refusal at the last invoice
// changes none. A missing date is refused for each source, where GrandTotal falls back to the
// current time for due and sent.
Result<void> applyLumoDate(const QList<ItemPtr> &items, int source)
{
    const char *key = source == DueDate ? "due"
                      : source == PaidDate ? "paid"
                      : source == SentDate ? "sent"
                                           : nullptr;
    if (!key)
        return Result<void>::success();
    QList<QDateTime> dates;
    dates.reserve(items.size());
    for (const ItemPtr &item : items) {
        const QVariantMap invoice = invoiceOf(*item);
        const QString number = PlistCheck::text(invoice.value(QStringLiteral("number")));
        // A missing status reads as 0 and is refused like any value other than 3. Passing this
        // test is not enough: the paid date itself must exist too.
        if (source == PaidDate && invoice.value(QStringLiteral("status")).toLongLong() != 3) {
            return Result<void>::failure(
                QObject::tr("Eine/oder mehrere Rechnungen ist/sind noch nicht als bezahlt "
                            "markiert. Dementsprechend kann auch kein Zahlungseingang als Datum "
                            "verwendet werden.")
                + QStringLiteral("\n\n") + QObject::tr("Rechnung „%1“").arg(number));
        }
        const QVariant date = invoice.value(QString::fromLatin1(key));
        if (!date.isValid()) {
            return Result<void>::failure(
                QObject::tr("Rechnung „%1“ hat kein solches Datum. Es wurde kein Datum geändert.")
                    .arg(number));
        }
        dates.append(date.toDateTime());
    }
    // dates[i] belongs to items[i], as the loop above appended exactly one date per entry or
    // returned.
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setValue(ItemKey::date, Value::date(dates[i]));
    return Result<void>::success();
}

// Matches by exact title, and the first account with that title wins. An entry whose title matches
// no account keeps it and gets no number.
void lookUpAccounts(const QList<ItemPtr> &items, const RecordList<Account> &accounts)
{
    if (!accounts || accounts->isEmpty())
        return;
    for (const ItemPtr &item : items) {
        const QString title = item->text(ItemKey::account);
        for (const std::shared_ptr<Account> &account : *accounts) {
            if (account->text(AccountKey::title) != title)
                continue;
            if (!account->value(AccountKey::title).isNull())
                ImportFields::setText(*item, EntryKeys::ids().account, account->text(AccountKey::title));
            // An account without a number leaves the entry's accountNumber as it was rather than
            // writing an empty text.
            if (!account->value(AccountKey::number).isNull())
                ImportFields::setText(*item, EntryKeys::ids().accountNumber, account->text(AccountKey::number));
            break;
        }
    }
}

// Works out the amount fields from the amount, VAT flag and rate the build step stored, so it has
// to run after building.
void computeVat(const QList<ItemPtr> &items)
{
    const EntryKeys &k = EntryKeys::ids();
    for (const ItemPtr &item : items) {
        const float a = float(ImportFields::valueOf(*item, k.amount).floatValue());
        const bool withVat = ImportFields::valueOf(*item, k.taxBool).boolValue();
        // Every invoice entry is income, a credit note or a discount too: income below 0, so
        // that it lowers the VAT return's sums rather than dropping out of them.
        ImportMath::writeAmountFields(*item, a, withVat,
                                      float(ImportFields::valueOf(*item, k.taxPerecent).floatValue()),
                                      false);
        // setVat() leaves the tag alone when there is no VAT, so it is set to 0 here.
        if (!withVat)
            ImportFields::setInt(*item, EntryKeys::ids().taxTag, 0);
    }
}

// Splits the preview by the id in misc3, keeping its order. With A in the period and A, B, B and
// an entry without id in the preview, the first B and the one without id are appended, while A and
// the second B are skipped.
Split dropPresent(const QList<ItemPtr> &preview, const RecordListRef &period)
{
    const Properties::KeyId key = EntryKeys::ids().misc3;
    const auto idOf = [key](const Record &record) {
        // A record without misc3 gives an empty view, which the callers below treat as having no
        // id. The views stay valid only as long as no misc3 is changed.
        const Value *id = record.properties().find(key);
        const QStringView text = id ? id->textView() : QStringView();
        return std::u16string_view(text.utf16(), size_t(text.size()));
    };
    // Views of the texts the records hold: nothing is copied, and the records outlive the set.
    std::unordered_set<std::u16string_view> present;
    // Room for the largest possible number of ids, so the set need not rehash while it fills.
    present.reserve(size_t(period.size() + preview.size()));
    for (qsizetype i = 0; i < period.size(); ++i) {
        const RecordPtr record = period.at(i);
        const std::u16string_view id = record ? idOf(*record) : std::u16string_view();
        if (!id.empty())
            present.insert(id);
    }
    Split split;
    split.toAppend.reserve(preview.size());
    for (const ItemPtr &item : preview) {
        const std::u16string_view id = idOf(*item);
        // insert() both tests and remembers the id, so a repeat within the preview is caught as
        // well as one in the period. Entries without an id are never taken for duplicates.
        if (!id.empty() && !present.insert(id).second) {
            split.skipped.append(item);
            continue;
        }
        split.toAppend.append(item);
    }
    return split;
}

// Sorts by literal text, not by numeric value: "10" comes before "9".
void sortByNumber(QList<ItemPtr> &items)
{
    // Each number is looked up once, not once per comparison.
    const Properties::KeyId key = EntryKeys::ids().number;
    struct Keyed
    {
        Value number;
        ItemPtr item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(items.size()));
    for (ItemPtr &item : items) {
        const Value *number = item->properties().find(key);
        // Moves the pointers out, leaving the list's own entries null until the last loop puts
        // them back. An entry without a number sorts with an empty Value.
        keyed.push_back({number ? *number : Value(), std::move(item)});
    }
    const auto isText = [](const Value &v) {
        return v.kind() == Value::Kind::Text || v.kind() == Value::Kind::Image;
    };
    // Stable, so that entries with the same number, such as the lines of one invoice, keep the
    // order of the file.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        // Texts, which numbers always are, compare as the list's literal order does, without
        // a copy of either.
        if (isText(a.number) && isText(b.number))
            return a.number.textView().compare(b.number.textView(), Qt::CaseSensitive) < 0;
        // Reached when at least one side is no text, for example a missing number. The shortcut
        // above must order texts just as compareValues() does in literal order, or the sort would
        // mix two orders.
        return ListController::compareValues(a.number, b.number, ListController::TextOrder::Literal)
               < 0;
    });
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i] = std::move(keyed[size_t(i)].item);
}

} // namespace InvoiceImport
