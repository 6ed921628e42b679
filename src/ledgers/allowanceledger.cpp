/*
 * Spreads the cost of a purchase over several years and books the parts as journal entries.
 * calculateVoid turns an entry into a Calculation, addAsset stores that as an Allowance, and
 * createCompensationItem books the share of the cost that falls after the first year. In later
 * years createNewItemFromAllowance reads the stored asset back and books one yearly amount. The
 * first-year rule links these steps: addAsset keeps it in dauerTag, and yearlyAmount needs it to
 * work out the last year. Print and CSV only read the stored assets.
 */
#include "ledgers/allowanceledger.h"

#include "entries/vatcalculation.h"
#include "foundation/localtime.h"
#include "ledgers/cashbookledger.h"
#include "ledgers/ledgertext.h"
#include "model/account.h"
#include "model/recordkeys.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcAllowance, "kolvar.ledgers.allowance")

namespace AllowanceLedger {

namespace K = AllowanceKey;

// The account number stands in this text literally, so a change to compensationNumber has to be
// repeated here.
const QString Messages::note = QStringLiteral(
    "Kolvar war noch nie - und wird es auch nie sein - für Menschen konzipiert, die Teile ihrer "
    "wertvollen Lebenszeit damit verbringen, ihre Steuererklärung mehr schlecht als recht selber "
    "zu verbrechen.\n\n"
    "Die Liste der Abschreibungen ist eine zusätzliche Hilfe für deinen Überblick, keine "
    "vollständige Lösung für jeden denkbaren Fall der Abschreibung.\n\n"
    "Du musst wissen, was du tust: Nutzungsdauer und Beginn der Abschreibung legst du selbst "
    "fest, Kolvar rechnet nur mit dem, was du angibst.\n\n"
    "Beim Hinzufügen bucht Kolvar auf Wunsch einen Ausgleichsposten auf das Konto ZZ 9999, damit "
    "im ersten Jahr nur der Teil des Kaufpreises als Ausgabe zählt, der auf dieses Jahr "
    "entfällt.\n\n"
    "Dieser Ausgleichsposten kann nicht bearbeitet werden. Lösche ihn nicht und entferne das "
    "Konto ZZ 9999 nicht aus deinem Kontenrahmen.\n\n"
    "In jedem folgenden Jahr wählst du die Abschreibung aus und buchst den Jahresbetrag als "
    "neuen Posten.\n\n"
    "So stimmt auch der Bericht Gewinnermittlung wieder.");

// The first row, 0, is a prompt and no choice: it must not reach calculateVoid, which divides by
// the years.
QList<std::pair<int, QString>> usefulLives()
{
    // One year is no useful life an asset may be written off over: it would always be refused.
    QList<std::pair<int, QString>> lives{{0, QStringLiteral("Bitte wählen …")}};
    for (int years : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 25, 33, 50})
        lives.append({years, QStringLiteral("%1 Jahre").arg(years)});
    return lives;
}

// The numbers are stored with each asset as its rule and tested in calculateVoid, firstYearRule
// and yearlyAmount, so they must keep their meaning once assets exist.
QList<std::pair<int, QString>> firstYearRules()
{
    // The table starts with February because January is rule 1; rule s finds its month at s - 2,
    // so 2 reads "Februar" and 12 reads "Dezember".
    static const char *const months[] = {"Februar", "März",      "April",   "Mai",
                                         "Juni",    "Juli",      "August",  "September",
                                         "Oktober", "November",  "Dezember"};
    QList<std::pair<int, QString>> rules{{1, QStringLiteral("Ganze Jahresrate (ab Januar)")}};
    for (int s = 2; s <= 12; ++s)
        rules.append({s, QStringLiteral("Anteilig ab %1").arg(QString::fromUtf8(months[s - 2]))});
    // Rule 13 is calculated exactly like rule 1; only the wording offered differs.
    rules.append({13, QStringLiteral("Ganze Jahresrate")});
    rules.append({14, QStringLiteral("Halbe Jahresrate")});
    return rules;
}

// The compensation is the net cost less what the first year may count. With a net cost of 1200
// over 4 years the rate is 300: rule 1 or 13 leaves 900, rule 7 leaves 1050 and rule 14 also
// leaves 1050.
Calculation calculateVoid(const Item &entry, qint64 years, qint64 split,
                          float previousCompensation)
{
    Calculation c;
    // The sign is turned, so an expense stored as -1200 gives a positive cost of 1200, and the
    // compensation derived from it is positive too.
    c.netto = float(double(float(entry.floatValue(ItemKey::expenseWithout))) * -1.0);
    c.tax = float(entry.floatValue(ItemKey::taxFee));
    const float n = float(years);
    c.rate = c.netto / n;
    c.compensationAmount = previousCompensation;
    // The rule is kept even when it is outside 1 to 14; addAsset then leaves it out of the asset.
    c.rule = split;
    if (split == 1 || split == 13) {
        c.compensationAmount = c.netto - c.rate;
    } else if (split >= 2 && split <= 12) {
        const float monthly = c.rate / 12.0f;
        // The starting month counts in full: rule 7 (July) gives 13 - 7 = 6 months, rule 2 gives
        // 11 and rule 12 gives 1.
        const float firstYear = monthly * float(13 - split);
        c.compensationAmount = c.netto - firstYear;
    } else if (split == 14) {
        const float half = c.rate / 2.0f;
        c.compensationAmount = c.netto - half;
    }
    qCDebug(lcAllowance, "Ausgleichsbetrag: %f", double(c.compensationAmount));
    c.title = entry.text(ItemKey::title);
    // The last year of use: whole calendar years after the purchase, so the year of an asset
    // bought early in January is right.
    const QDateTime bought = entry.value(ItemKey::date).toDateTime().toLocalTime();
    // The year of purchase is itself a year of use, hence years - 1: bought in March 2021 with 5
    // years, 48 months are added and the last year is 2025.
    c.endDate = bought.isValid() ? LocalTime::addMonths(bought, (years - 1) * 12) : QDateTime();
    return c;
}

SetUp ensureCompensationAccount(ListController &accounts)
{
    // An empty chart is reported and left empty, so the compensation account never becomes its
    // only account.
    if (accounts.content().isNull() || accounts.content().size() == 0)
        return SetUp::NoAccounts;
    const RecordListRef list = accounts.content();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Only the number decides, so an account with this number and another title counts as
        // present and keeps its title.
        if (list.at(i) && list.at(i)->text(AccountKey::number) == compensationNumber)
            return SetUp::Present;
    }
    const RecordPtr account = accounts.newObject();
    account->setValue(AccountKey::number, Value::text(compensationNumber));
    account->setValue(AccountKey::title, Value::text(compensationAccountTitle));
    accounts.addObject(account);
    return SetUp::Added;
}

bool acceptsEntry(const Item &entry)
{
    // Kind 2 is income; every other value is let through.
    return entry.integerValue(ItemKey::kind) != 2;
}

static QString yearOf(const QDateTime &date)
{
    // The year is taken in local time: an instant of 31 December 23:00 UTC belongs to the next
    // year in a zone one hour ahead. An invalid date gives an empty text, which yearlyAmount
    // cannot read as a number and answers with the plain yearly amount.
    return date.isValid() ? date.toLocalTime().toString(u"yyyy") : QString();
}

AllowancePtr addAsset(ListController &assets, Item &entry, const Calculation &calculation,
                      const QString &comment, const QString &duePeriod)
{
    entry.setValue(ItemKey::misc8, Value::text(marker));
    // The controller hands out a general record; if it is no Allowance, nothing is added to the
    // list and the caller gets null.
    auto asset = std::dynamic_pointer_cast<Allowance>(assets.newObject());
    if (!asset)
        return {};
    // The asset's dateCreated is the purchase date of the entry, not the moment of adding, and
    // creationYear follows from it.
    const Value bought = entry.value(ItemKey::date);
    asset->setValue(K::comment, Value::text(comment));
    asset->setValue(K::duePeriod, Value::text(duePeriod));
    asset->setValue(K::titel, Value::text(calculation.title));
    asset->setValue(K::sumComplete, Value::fromFloat(calculation.netto));
    asset->setValue(K::sumPerYear, Value::fromFloat(calculation.rate));
    asset->setValue(K::dateCreated, bought);
    // Without a valid end the current time is stored here, while dueYear below stays empty because
    // it is taken from the calculation and not from this field.
    asset->setValue(K::endDate, calculation.endDate.isValid() ? Value::date(calculation.endDate)
                                                              : Value::now());
    asset->setValue(K::taxAmount, Value::fromFloat(calculation.tax));
    asset->setValue(K::creationYear, Value::text(yearOf(bought.toDateTime())));
    asset->setValue(K::dueYear, Value::text(yearOf(calculation.endDate)));
    // The last year's amount depends on the rule of the first: it stays with the asset, whatever
    // the sheet is set to later.
    if (calculation.rule >= 1 && calculation.rule <= 14)
        asset->setValue(K::dauerTag, Value::fromInteger(calculation.rule));
    // The asset joins the list only once all its fields are set.
    assets.addObject(asset);
    return asset;
}

float wholeCents(float amount)
{
    // The rounding is done in double, with halves going away from zero; the result is the float
    // nearest to the cent amount, so 333.33334 becomes 333.33.
    return float(std::round(double(amount) * 100.0) / 100.0);
}

qint64 firstYearRule(const Allowance &asset, qint64 fallback)
{
    const qint64 rule = asset.integerValue(K::dauerTag);
    // A missing or out-of-range tag gives way to the fallback, which is returned without a range
    // check of its own.
    return rule >= 1 && rule <= 14 ? rule : fallback;
}

// For a cost of 1000 over 2022 to 2024 the yearly amount is 333.33 and the compensation 666.67.
// The first year therefore keeps 333.33, 2023 books 333.33 and 2024 takes the remaining 333.34,
// which makes 1000.00 again.
float yearlyAmount(const Allowance &asset, const QString &bookingYear, qint64 fallbackSplit)
{
    const qint64 split = firstYearRule(asset, fallbackSplit);
    const float yearly = wholeCents(float(asset.floatValue(K::sumPerYear)));
    if (split != 1 && split != 13)
        return yearly; // a first year counted in months: no remainder to even out
    bool dueOk = false;
    bool createdOk = false;
    const int due = asset.text(K::dueYear).toInt(&dueOk);
    const int created = asset.text(K::creationYear).toInt(&createdOk);
    // The booking year is compared as text, so a title with anything besides the year gets the
    // plain yearly amount. An asset whose last year is its first has no later year to take a
    // remainder.
    if (!dueOk || !createdOk || bookingYear != asset.text(K::dueYear) || due <= created)
        return yearly;
    // The compensation entry booked the net cost less the first year in whole cents; the last
    // year takes what the yearly amounts in between left of it, so the cents add up to the cost.
    const float compensation = wholeCents(float(asset.floatValue(K::sumComplete)) -
                                          float(asset.floatValue(K::sumPerYear)));
    // Only the years strictly between the first and the last count: 1 for 2022 to 2024, and 0 for
    // two consecutive years, where the last year takes the whole compensation.
    const int between = due - created - 1;
    const double remainder =
        std::round((double(compensation) - double(yearly) * between) * 100.0) / 100.0;
    const int yearsOfUse = due - created + 1;
    // Rounding alone can shift the remainder by less than a cent per year, here 0.01 against a
    // limit of 0.03. A larger gap means the stored sums and years do not fit together, and the
    // plain yearly amount is booked instead.
    if (std::fabs(remainder - double(yearly)) < 0.01 * yearsOfUse - 1e-9)
        return float(remainder);
    return yearly;
}

ItemPtr createCompensationItem(const Compensation &compensation)
{
    // Without a captured period there is nowhere to book, and the caller gets null.
    if (!compensation.period)
        return {};
    Thelist &period = *compensation.period;
    // A period may have no list yet; it has to exist before the append below.
    if (!period.items())
        period.setItems(makeList<Item>());
    auto item = std::make_shared<Item>();
    // Booked in whole cents, as any typed amount is.
    const Value amount = Value::fromFloat(wholeCents(compensation.amount));
    item->setValue(ItemKey::date, compensation.date);
    item->setValue(ItemKey::kind, Value::fromInteger(1));
    item->setValue(ItemKey::taxBool, Value::fromBool(false));
    // All four sums hold the same value because the entry carries no tax and no calculation runs
    // on it afterwards. The value is positive against the negative expense of the purchase.
    item->setValue(ItemKey::expenseWith, amount);
    item->setValue(ItemKey::expenseWithout, amount);
    item->setValue(ItemKey::finalAmountWithout, amount);
    item->setValue(ItemKey::finalAmount, amount);
    item->setValue(ItemKey::title,
                   Value::text(QStringLiteral("Ausgl. Abschr. %1").arg(compensation.title)));
    item->setValue(ItemKey::accountNumber, Value::text(compensationNumber));
    item->setValue(ItemKey::account, Value::text(compensationAccountTitle));
    period.items()->append(item);
    // The entry goes straight into the period's list and not through a controller, so the change
    // has to be announced here, after the append.
    RecordEvents::listChanged(period.items());
    return item;
}

ItemPtr createNewItemFromAllowance(Thelist &period, const Allowance &asset, const VatRates &rates,
                                   const QString &bookingYear, qint64 split)
{
    if (!period.items())
        period.setItems(makeList<Item>());
    auto item = std::make_shared<Item>();
    // The rule stored with the asset wins over split, which counts only for an asset without one.
    const float yearly = yearlyAmount(asset, bookingYear, split);
    item->setValue(ItemKey::kind, Value::fromInteger(1));
    item->setValue(ItemKey::taxBool, Value::fromBool(false));
    item->setValue(ItemKey::amount, Value::fromFloat(yearly));
    item->setValue(ItemKey::title,
                   Value::text(QStringLiteral("Abschreibung %1").arg(asset.text(K::titel))));
    // Kind, tax flag and amount are already on the item when it is calculated, and it joins the
    // period only afterwards, so the list receives a finished entry.
    VatCalculation::calculate(*item, yearly, rates);
    period.items()->append(item);
    RecordEvents::listChanged(period.items());
    return item;
}

// --- Print and CSV -------------------------------------------------------------------------------

namespace {

QString vatAmount(const Value &stored)
{
    const float value = float(stored.floatValue());
    // A tax of 0 or below leaves the field empty; sums are grouped from 1000 on.
    return value > 0 ? LedgerText::amount(value, value >= 1000) : QString();
}

} // namespace

QString headHtml(const QString &company, const QString &taxID, const QDate &today)
{
    return LedgerPrint::headHtml(company, taxID, today,
                                 QStringLiteral("Abschreibungen und GWGs"));
}

QString columnHeaderHtml()
{
    // The thirteen cells, empty ones included, must match those of assetHtml in number and order,
    // or headings and values drift apart.
    return LedgerPrint::listRowTable({QStringLiteral("Nr."), QStringLiteral("Datum"),
                                      QStringLiteral("Posten"), QStringLiteral("Kommentar"),
                                      QStringLiteral("pro Jahr"), QStringLiteral("Steuern"),
                                      QStringLiteral("Beginn"), QStringLiteral("Ende"), QString(),
                                      QStringLiteral("Dauer"), QStringLiteral("Summe"), QString(),
                                      QString()},
                                     true);
}

QString assetHtml(const Allowance &asset, qint64 number, bool unshortened)
{
    // Years and period are escaped here because they go into the markup as stored text.
    return LedgerPrint::listRowTable(
        {QString::number(number), LedgerText::shortDate(asset.value(K::dateCreated)),
         LedgerText::printText(asset.text(K::titel), 79, unshortened),
         LedgerText::printText(asset.text(K::comment), 89, unshortened),
         LedgerText::storedAmount(asset.value(K::sumPerYear)), vatAmount(asset.value(K::taxAmount)),
         asset.text(K::creationYear).toHtmlEscaped(), asset.text(K::dueYear).toHtmlEscaped(),
         QString(), asset.text(K::duePeriod).toHtmlEscaped(),
         LedgerText::storedAmount(asset.value(K::sumComplete)), QString(), QString()},
        false);
}

LedgerPrint::Report report(const QList<RecordPtr> &assets, const Settings &settings,
                           const QDate &today)
{
    // Company, tax number and the choice of full texts are read under the cash book's keys, so
    // both printouts follow the same settings.
    const QString company = settings.stringForKey(CashBookLedger::Keys::company);
    const bool unshortened = settings.boolForKey(CashBookLedger::Keys::unshortened);
    LedgerPrint::Report report;
    report.items = LedgerPrint::printItemArrayWithTitle(
        headHtml(company, settings.stringForKey(CashBookLedger::Keys::taxID), today));
    LedgerPrint::appendRows<Allowance>(report.items, columnHeaderHtml(), assets,
                                       [unshortened](const Allowance &asset, qint64 number) {
                                           return assetHtml(asset, number, unshortened);
                                       });
    report.footer =
        QStringLiteral("Seite <pageNumber/> von <pageCount/>  |  %1  |  Abschreibungen und GWGs")
            .arg(company);
    return report;
}

QString csvText(const QList<RecordPtr> &assets)
{
    using LedgerText::appendCsvField;
    // These names are positions in the key list below; a key added or moved in one must be changed
    // in the other, or values land in the wrong columns.
    enum { Bought, Title, Total, Vat, Period, Begin, End, PerYear, Comment };
    LedgerText::KeyReader read({K::dateCreated, K::titel, K::sumComplete, K::taxAmount,
                                K::duePeriod, K::creationYear, K::dueYear, K::sumPerYear,
                                K::comment});
    QString text;
    // An estimate of 128 characters per row saves repeated growing; longer rows still fit.
    text.reserve(assets.size() * 128);
    for (const RecordPtr &record : assets) {
        // Each record is dereferenced unchecked, so the list must hold no null entries.
        read.read(*record);
        appendCsvField(text, LedgerText::mediumDate(read[Bought]));
        LedgerText::appendCsvTextField(text, read[Title].toString());
        appendCsvField(text, LedgerText::storedAmount(read[Total]));
        // The same helper as in print, so a tax of 0 or below is empty in both.
        appendCsvField(text, vatAmount(read[Vat]));
        LedgerText::appendCsvTextField(text, read[Period].toString());
        LedgerText::appendCsvTextField(text, read[Begin].toString());
        LedgerText::appendCsvTextField(text, read[End].toString());
        appendCsvField(text, LedgerText::storedAmount(read[PerYear]));
        LedgerText::appendCsvTextField(text, read[Comment].toString());
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace AllowanceLedger
