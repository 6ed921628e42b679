#include "ledgers/cashbookledger.h"

#include "entries/vatcalculation.h"
#include "foundation/spreadsheetsafe.h"
#include "ledgers/ledgertext.h"
#include "model/recordkeys.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"
#include "print/htmltemplates.h"

#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcCashBook, "kolvar.ledgers.cashbook")

namespace CashBookLedger {

namespace K = CashBookItemKey;

namespace {

// A new entry of the book, numbered by the count of the book's entries; not yet in the book.
CashBookItemPtr newEntry(Cashbook &book)
{
    if (!book.items())
        book.setItems(makeList<CashBookItem>());
    auto entry = std::make_shared<CashBookItem>();
    entry->setValue(K::nummer, Value::fromInt(qint32(book.items()->size() + 1)));
    return entry;
}

// Appends the entry, filled in, to the book's own list, whichever book the controller shows at
// the moment. A controller showing the book takes it at the end of its arrangement, where a new
// number belongs unless deletions left larger ones. The entry comes complete, so the table needs
// no second look for its row afterwards.
void appendEntry(ListController &entries, Cashbook &book, const CashBookItemPtr &entry)
{
    const double number = entry->value(K::nummer).floatValue();
    if (entries.content().identity() == book.items().get()) {
        const QList<RecordPtr> &arranged = entries.arrangedObjects();
        const bool inOrder =
            arranged.isEmpty() || arranged.last()->value(K::nummer).floatValue() <= number;
        entries.addObject(entry);
        if (!inOrder) {
            entries.rearrangeObjects();
            entries.setSelectedObjects({entry});
        }
    } else {
        book.items()->append(entry);
        RecordEvents::listChanged(book.items());
    }
}

// The entry's row in the table showing its book. The table is ordered by number (see prepare),
// so the row is looked for among the rows of the entry's number first, by halving; in another
// order the search goes through the table.
qsizetype rowOf(const ListController &entries, const CashBookItemPtr &entry)
{
    const QList<RecordPtr> &rows = entries.arrangedObjects();
    const auto numberAt = [&rows](qsizetype row) {
        return rows.at(row)->value(K::nummer).floatValue();
    };
    const double number = entry->value(K::nummer).floatValue();
    qsizetype low = 0;
    qsizetype high = rows.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (numberAt(middle) < number)
            low = middle + 1;
        else
            high = middle;
    }
    for (qsizetype row = low; row < rows.size() && numberAt(row) == number; ++row) {
        if (rows.at(row).get() == entry.get())
            return row;
    }
    return entries.indexOfArrangedObject(entry);
}

void setBalance(Cashbook &book, CashBookItem *entry, float balance)
{
    if (entry)
        entry->setValue(K::kassenbestand, Value::fromFloat(balance));
    book.setValue(CashbookKey::kassenbestand, Value::fromFloat(balance));
}

} // namespace

void prepare(ListController &entries)
{
    entries.setSortDescriptors({{K::nummer}});
}

float journalAmount(const Item &entry)
{
    const Value amount = entry.value(ItemKey::amount);
    if (amount.isText())
        return VatCalculation::parseSum(amount.toString()).value_or(0.0f);
    return float(amount.floatValue());
}

bool keepsBalance(float balance, float change)
{
    // Only what lowers the balance is checked: a book that is below 0 from an older version may
    // still take money in.
    if (!(change < 0.0f))
        return true;
    return double(balance + change) >= -0.001;
}

bool checkPossibillity(float balance, const Item &entry)
{
    // An expense takes its sum out, anything else puts it in: a credit note paid in cash (income
    // below 0) takes money out as well.
    const float amount = journalAmount(entry);
    return keepsBalance(balance, entry.integerValue(ItemKey::kind) == 1 ? -amount : amount);
}

QDate bookYearStart(const QString &title, const QDate &today)
{
    bool ok = false;
    const int year = title.trimmed().toInt(&ok);
    if (ok && title.trimmed().size() == 4 && year > 0)
        return QDate(year, 1, 1);
    return QDate(today.year(), 1, 1);
}

CashBookItemPtr takeOver(ListController &entries, Cashbook &book, Item &journal,
                         const QString &title, const QString &beleg, const QString &konto)
{
    const float balance = float(book.floatValue(CashbookKey::kassenbestand));
    if (!checkPossibillity(balance, journal))
        return {};
    journal.setValue(ItemKey::misc9, Value::text(marker));
    const CashBookItemPtr entry = newEntry(book);
    entry->setValue(K::vorfall, Value::text(title));
    entry->setValue(K::beleg, Value::text(beleg));
    entry->setValue(K::taxRate, journal.value(ItemKey::taxPerecent));
    entry->setValue(K::konto, Value::text(konto));
    entry->setValue(K::taxAmount, journal.value(ItemKey::taxFee));
    entry->setValue(K::date, journal.value(ItemKey::date));
    const float amount = journalAmount(journal);
    float newBalance;
    if (journal.integerValue(ItemKey::kind) == 1) {
        entry->setValue(K::sumAusgabe, Value::fromFloat(amount));
        entry->setValue(K::image, Value::image(QStringLiteral("miniItemRed")));
        newBalance = balance - amount;
    } else {
        entry->setValue(K::sumEinnahme, Value::fromFloat(amount));
        entry->setValue(K::image, Value::image(QStringLiteral("miniItemGreen")));
        newBalance = balance + amount;
    }
    setBalance(book, entry.get(), newBalance);
    appendEntry(entries, book, entry);
    return entry;
}

CashBookItemPtr addDeposit(ListController &entries, Cashbook &book, const QString &description,
                           float sum, const QDate &day)
{
    if (!keepsBalance(float(book.floatValue(CashbookKey::kassenbestand)), sum))
        return {};
    const CashBookItemPtr entry = newEntry(book);
    entry->setValue(K::date, Value::date(day.startOfDay()));
    entry->setValue(K::vorfall, Value::text(description));
    entry->setValue(K::sumEinnahme, Value::fromFloat(sum));
    entry->setValue(K::image, Value::image(QStringLiteral("miniItemGreen")));
    setBalance(book, entry.get(), float(book.floatValue(CashbookKey::kassenbestand)) + sum);
    appendEntry(entries, book, entry);
    return entry;
}

CashbookPtr addCashBook(ListController &books, ListController &entries, const QString &title,
                        std::optional<float> carryOver, const QString &description)
{
    auto book = std::dynamic_pointer_cast<Cashbook>(books.add());
    if (!book)
        return {};
    book->setValue(CashbookKey::title, Value::text(title));
    if (carryOver) {
        const CashBookItemPtr entry = newEntry(*book);
        // The balance brought forward belongs to the first day of the book's year.
        entry->setValue(K::date,
                        Value::date(bookYearStart(title, QDate::currentDate()).startOfDay()));
        entry->setValue(K::sumEinnahme, Value::fromFloat(*carryOver));
        entry->setValue(K::vorfall, Value::text(description));
        entry->setValue(K::nummer, Value::fromInt(1));
        entry->setValue(K::image, Value::image(QStringLiteral("miniItemGreen")));
        setBalance(*book, entry.get(), *carryOver);
        appendEntry(entries, *book, entry);
        entries.rearrangeObjects();
    }
    books.refresh(book);
    return book;
}

void deleteEntry(ListController &entries, Cashbook &book, const CashBookItemPtr &entry)
{
    if (!entry || !book.items())
        return;
    // The controller showing the book finds the entry's row; that row is removed without a
    // search through a long book.
    const bool shown = entries.content().identity() == book.items().get();
    const qsizetype row = shown ? rowOf(entries, entry) : -1;
    if (row < 0 && !book.items()->contains(entry))
        return;
    // What the entry took from the balance goes back, whatever its sign.
    const float expense = float(entry->floatValue(K::sumAusgabe));
    const float income = float(entry->floatValue(K::sumEinnahme));
    float balance = float(book.floatValue(CashbookKey::kassenbestand));
    if (expense != 0) {
        qCDebug(lcCashBook, "Ausgabe: %lf", double(expense));
        balance += expense;
    }
    if (income != 0) {
        qCDebug(lcCashBook, "Einnahme: %lf", double(income));
        balance -= income;
    }
    setBalance(book, nullptr, balance);
    if (row >= 0) {
        entries.removeObjectsAtArrangedObjectIndexes({row});
    } else if (shown) {
        entries.removeObject(entry); // filtered out of the arrangement
    } else {
        book.items()->removeOne(entry);
        RecordEvents::listChanged(book.items());
    }
}

// --- Print ---------------------------------------------------------------------------------------

QString currencyText(const QString &title)
{
    if (title == QStringLiteral("€"))
        return QStringLiteral("&euro;");
    if (title == QStringLiteral("£"))
        return QStringLiteral("&pound;");
    if (title == QStringLiteral("¥"))
        return QStringLiteral("&yen;");
    if (title == QStringLiteral("¤"))
        return QStringLiteral("&curren;");
    return title.toHtmlEscaped();
}

QString headHtml(const Cashbook &book, const QString &company, const QString &taxID,
                 const QDate &today, const QString &currency)
{
    const float balance = float(book.floatValue(CashbookKey::kassenbestand));
    return LedgerPrint::headHtml(
        company, taxID, today,
        QStringLiteral("Kassenbuch ") + book.text(CashbookKey::title).toHtmlEscaped(),
        QStringLiteral("<span style=\"font-family: 'HelveticaNeue-Thin';\">Kassenbestand: %1 "
                       "%2</span>")
            .arg(LedgerText::amount(balance, balance >= 1000), currency));
}

namespace {

QString entryTable(const QString &number, const QString &date, const QString &description,
                   const QString &amount, const QString &rate, const QString &balance,
                   const QString &beleg, const QString &konto, const QString &vat)
{
    using LedgerPrint::cell;
    const QString light = QString();
    return LedgerPrint::table(
        cell(24, "right", nullptr, QStringLiteral("<b>%1</b>").arg(number)) +
            cell(4, "left", nullptr, QString()) + cell(36, "left", "HelveticaNeue-Light", date) +
            cell(454, "left", "HelveticaNeue-Bold", description) +
            cell(54, "right", nullptr,
                 QStringLiteral("<b>%1</b><br><span style=\"font-size: 6px;\">%2</span>&nbsp;").arg(amount, rate)) +
            cell(6, "left", nullptr, QString()) +
            cell(24, "left", "HelveticaNeue-Light", light) + cell(38, "right", nullptr, balance),
        cell(24, "right", nullptr, QString()) + cell(4, "left", nullptr, QString()) +
            cell(36, "left", nullptr, beleg) + cell(454, "left", nullptr, konto) +
            cell(94, "right", nullptr, vat) + cell(6, "left", nullptr, QString()) +
            cell(16, "left", nullptr, QString()) + cell(8, "right", nullptr, QString()),
        cell(24, "right", nullptr, QString()) + cell(4, "left", nullptr, QString()) +
            cell(36, "left", nullptr, QString()) +
            cell(454, "left", "HelveticaNeue-Light", light) +
            cell(54, "right", "HelveticaNeue-Light", light) +
            cell(6, "left", "HelveticaNeue-Light", QString()) +
            cell(16, "left", nullptr, QString()) + cell(8, "right", nullptr, QString()));
}

QString entryAmount(double value)
{
    return LedgerText::amount(value, value >= 1000);
}

// An entry's table is the same markup for every entry around its nine texts: it is made once,
// cut where the texts go, and each entry's block keeps only its texts. Made cell by cell, kept
// and read again whole for every entry, the markup cost more than the rest of the print.
const std::shared_ptr<const HtmlPieces> &entryTablePieces()
{
    static const std::shared_ptr<const HtmlPieces> pieces = [] {
        const QString place(QChar(char16_t(0xE000)));
        return HtmlTemplates::pieces(
            entryTable(place, place, place, place, place, place, place, place, place)
                .split(place));
    }();
    return pieces;
}

// The texts of an entry's table in their order; the running balance takes the entry's sum.
QStringList entryTexts(const CashBookItem &item, qint64 number, double &bestand, bool unshortened)
{
    const float rate = float(item.floatValue(K::taxRate));
    const float vat = float(item.floatValue(K::taxAmount));
    const float income = float(item.floatValue(K::sumEinnahme));
    const float expense = float(item.floatValue(K::sumAusgabe));
    const QString rateText = rate > 0 ? QStringLiteral("(%1%)").arg(QString::number(rate))
                                      : QStringLiteral("&nbsp;");
    QString vatText = vat > 0 ? entryAmount(vat) : QString();
    QString amountText;
    // An entry that pays out is an expense; anything else brings its income in, a negative
    // deposit with its sign.
    if (expense != 0) {
        bestand -= expense;
        amountText = QStringLiteral("- ") + (expense > 0 ? entryAmount(expense) : QString());
        if (!vatText.isEmpty())
            vatText = QStringLiteral("- ") + vatText;
    } else {
        bestand += income;
        const bool negative = income < 0;
        amountText = (negative ? QStringLiteral("- ") : QStringLiteral("+ ")) +
                     (income != 0 ? entryAmount(std::abs(double(income))) : QString());
        if (!vatText.isEmpty())
            vatText = (negative ? QStringLiteral("- ") : QStringLiteral("+ ")) + vatText;
    }
    return {QString::number(number),
            LedgerText::shortDate(item.value(K::date)),
            LedgerText::printText(item.text(K::vorfall), 79, unshortened),
            amountText,
            rateText,
            entryAmount(bestand),
            item.text(K::beleg).toHtmlEscaped(),
            item.text(K::konto).toHtmlEscaped(),
            vatText};
}

} // namespace

QString columnHeaderHtml()
{
    return entryTable(QStringLiteral("Nr."), QStringLiteral("Datum"),
                      QStringLiteral("Geschäftsvorfall"), QStringLiteral("Summe"),
                      QStringLiteral("(Satz)"), QStringLiteral("Kasse"), QStringLiteral("Beleg"),
                      QStringLiteral("Konto"), QStringLiteral("Steuern"));
}

QString itemHTMLStringFromItem(const CashBookItem &item, qint64 number, double &bestand,
                               bool unshortened)
{
    return HtmlTemplates::html(*entryTablePieces(), entryTexts(item, number, bestand, unshortened));
}

QString printFooter(const QString &company, const QString &title)
{
    return QStringLiteral("%1 · Kassenbuch %2 · Seite ").arg(company, title);
}

LedgerPrint::Report report(const Cashbook &book, const QList<RecordPtr> &entries,
                           const Settings &settings, const QDate &today,
                           const QString &currency)
{
    const QString company = settings.stringForKey(Keys::company);
    const bool unshortened = settings.boolForKey(Keys::unshortened);
    LedgerPrint::Report report;
    report.items = LedgerPrint::printItemArrayWithTitle(
        headHtml(book, company, settings.stringForKey(Keys::taxID), today, currency));
    report.items.reserve(entries.size() + 3);
    double bestand = 0;
    LedgerPrint::appendRows<CashBookItem>(
        report.items, columnHeaderHtml(), entries,
        [&bestand, unshortened](const CashBookItem &item, qint64 number) {
            return PiecedHtml{entryTablePieces(), entryTexts(item, number, bestand, unshortened)};
        });
    report.footer = QStringLiteral("Seite <pageNumber/> von <pageCount/>  |  %1  |  Kassenbuch  |  %2")
                        .arg(company, book.text(CashbookKey::title));
    return report;
}

// --- CSV -----------------------------------------------------------------------------------------

namespace {

// The field cleaned in one pass as the six replacements would leave it: none of them brings in
// a character another one replaces.
void appendCleaned(QString &out, QStringView text)
{
    qsizetype run = 0; // start of the characters kept as they are
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const bool separator = u == u',' || u == 0x201A;
        if (!separator && u != 0x2028 && u != u'"' && u != u'\n' && u != u'\r')
            continue;
        out += text.sliced(run, i - run);
        out += separator ? QLatin1StringView(" | ") : QLatin1StringView(" ");
        run = i + 1;
    }
    out += text.sliced(run);
}

void appendCleanedCell(QString &out, QStringView text, Encodings::Encoding)
{
    appendCleaned(out, text);
}

void appendCleanedField(QString &out, QStringView text)
{
    out += QLatin1Char('"');
    SpreadsheetSafe::appendCell(out, text, Encodings::Encoding::Utf8, appendCleanedCell);
    out += QLatin1StringView("\";");
}

// A sum of the file: empty only for 0, grouped from 1000 on.
QString csvSum(float value)
{
    return value == 0 ? QString() : LedgerText::amount(value, value >= 1000);
}

} // namespace

QString theCSVReplacedStringFromString(const QString &text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    appendCleaned(cleaned, text);
    return cleaned;
}

QString csvText(const QList<RecordPtr> &entries)
{
    using LedgerText::appendCsvField;
    enum { Number, Date, Beleg, Vorfall, Konto, Income, Expense, Vat, Rate };
    LedgerText::KeyReader read({K::nummer, K::date, K::beleg, K::vorfall, K::konto,
                                K::sumEinnahme, K::sumAusgabe, K::taxAmount, K::taxRate});
    QString text;
    text.reserve(entries.size() * 160);
    for (const RecordPtr &record : entries) {
        read.read(*record);
        const float vat = float(read[Vat].floatValue());
        const float rate = float(read[Rate].floatValue());
        appendCsvField(text,
                       read[Number].isNull() ? QString() : QString::number(read[Number].intValue()),
                       false);
        appendCsvField(text, LedgerText::shortDate(read[Date]), false);
        // Texts are read in place: a copy of each would touch its shared count for nothing.
        appendCleanedField(text, read[Beleg].textView());
        appendCleanedField(text, read[Vorfall].textView());
        appendCleanedField(text, read[Konto].textView());
        appendCsvField(text, csvSum(float(read[Income].floatValue())), false);
        appendCsvField(text, csvSum(float(read[Expense].floatValue())), false);
        appendCsvField(text, vat > 0 ? LedgerText::amount(vat, vat >= 1000) : QString(), false);
        appendCsvField(text,
                       rate > 0 ? LedgerText::amount(rate, false) + QStringLiteral(" %") : QString(),
                       false);
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace CashBookLedger
