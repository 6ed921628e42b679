#include "ledgers/cashbookledger.h"

#include "foundation/amountreader.h"
#include "foundation/spreadsheetsafe.h"
#include "ledgers/ledgertext.h"
#include "model/recordkeys.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"
#include "platform/uitext.h"
#include "print/htmltemplates.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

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

// Where an entry stands in the order of the running balance: by day, then by number, then in
// the order of adding.
struct Place
{
    qint64 day = undated; // Julian day
    qint64 number = 0;
    qsizetype index = 0; // in the book's list
    // Entries without a date stand before all others, as a carry-over does.
    static constexpr qint64 undated = std::numeric_limits<qint64>::min();
};

bool operator<(const Place &a, const Place &b)
{
    return std::tie(a.day, a.number, a.index) < std::tie(b.day, b.number, b.index);
}

// An entry that comes after a change, with what it puts into the balance.
struct Later
{
    Place place;
    double amount;
    CashBookItem *entry;
};

double amountOf(const Value &income, const Value &expense)
{
    return double(float(income.floatValue())) - double(float(expense.floatValue()));
}

qint64 dayKey(const QDate &day)
{
    return day.isValid() ? day.toJulianDay() : Place::undated;
}

QDate dayOf(qint64 key)
{
    return key == Place::undated ? QDate() : QDate::fromJulianDay(key);
}

// What a change does to the book: the entries after it in the order of days, the balance the
// book ends with and the first shortfall from the change on.
struct Plan
{
    QList<Later> later;
    float end = 0;
    std::optional<Shortfall> shortfall;
};

// One key read from many entries made alike: it is looked for first where the entry before held
// it, so an entry is read where its key lies and not from its first key on.
struct KeyHint
{
    explicit KeyHint(const QString &key)
        : id(Properties::internKey(key))
    {}

    const Value &find(const Properties &properties)
    {
        static const Value none;
        if (index >= 0 && index < properties.size() && properties.keyIdAt(index) == id)
            return properties.valueAt(index);
        for (qsizetype i = 0, n = properties.size(); i < n; ++i) {
            if (properties.keyIdAt(i) == id) {
                index = i;
                return properties.valueAt(i);
            }
        }
        return none;
    }
    Properties::KeyId id;
    qsizetype index = -1;
};

// The times of a book's entries as last read (seconds since the reference date; NaN: undated), so
// that a change reads again only the entries added or changed since. Every change goes through
// all of a book's entries, and a long book's entries lie all over memory: reading each of them
// again cost more than the rest of a change. Records are changed on the thread that shows them;
// the dictionaries that thread changed tell which entries to read again.
class EntryTimes
{
public:
    const std::vector<double> &of(const RecordList<CashBookItem> &items)
    {
        const PropertiesChanges &changes = propertiesChangesOfThisThread;
        const qsizetype count = items->size();
        const CashBookItemPtr *entries = items->constData();
        bool known = m_list == items.get() && m_changes == &changes &&
                     changes.stamp() - m_stamp <= PropertiesChanges::kept;
        // The entries whose dictionaries changed, found by address: a dictionary lies at the
        // same place in every record.
        std::array<quintptr, 8> changed{};
        size_t changedCount = 0;
        if (known && count > 0) {
            const quintptr offset =
                quintptr(&entries[0]->properties()) - quintptr(entries[0].get());
            for (quint64 s = m_stamp; s < changes.stamp() && known; ++s) {
                const quintptr record = quintptr(changes.changedAt(s)) - offset;
                if (std::find(changed.begin(), changed.begin() + changedCount, record) !=
                    changed.begin() + changedCount)
                    continue;
                known = changedCount < changed.size();
                if (known)
                    changed[changedCount++] = record;
            }
        }
        std::vector<const CashBookItem *> entriesNow(static_cast<size_t>(count));
        std::vector<double> timesNow(static_cast<size_t>(count));
        size_t j = 0; // the entry of the last reading that comes next
        for (qsizetype i = 0; i < count; ++i) {
            const CashBookItem *entry = entries[i].get();
            entriesNow[size_t(i)] = entry;
            if (known) {
                // One entry taken out since is stepped over; an entry added is read.
                if (j + 1 < m_entries.size() && m_entries[j] != entry && m_entries[j + 1] == entry)
                    ++j;
                if (j < m_entries.size() && m_entries[j] == entry) {
                    ++j;
                    if (std::find(changed.begin(), changed.begin() + changedCount,
                                  quintptr(entry)) == changed.begin() + changedCount) {
                        timesNow[size_t(i)] = m_times[j - 1];
                        continue;
                    }
                }
            }
            const Value &day = m_date.find(entry->properties());
            timesNow[size_t(i)] = day.kind() == Value::Kind::Date
                                      ? day.secondsSinceReferenceDate()
                                      : std::numeric_limits<double>::quiet_NaN();
        }
        m_entries.swap(entriesNow);
        m_times.swap(timesNow);
        m_list = items.get();
        m_changes = &changes;
        m_stamp = changes.stamp();
        return m_times;
    }

private:
    const void *m_list = nullptr;
    const PropertiesChanges *m_changes = nullptr;
    quint64 m_stamp = 0;
    std::vector<const CashBookItem *> m_entries; // only compared, never followed
    std::vector<double> m_times;
    KeyHint m_date{K::date};
};

// The book's entries after `from`, in the order of the running balance; `skip` (an entry being
// taken out) left out.
QList<Later> entriesAfter(const Cashbook &book, const Place &from, const CashBookItem *skip)
{
    QList<Later> later;
    if (!book.items())
        return later;
    thread_local EntryTimes entryTimes;
    const std::vector<double> &times = entryTimes.of(book.items());
    KeyHint number(K::nummer);
    KeyHint income(K::sumEinnahme);
    KeyHint expense(K::sumAusgabe);
    // A date two days before the change's day is before it in any time zone: only the entries
    // near or after that day need their calendar day.
    const double near = from.day == Place::undated
                            ? -std::numeric_limits<double>::infinity()
                            : double(dayOf(from.day).startOfDay().toSecsSinceEpoch() -
                                     Value::referenceDateOffset - 2 * 86400);
    const RecordList<CashBookItem> &items = book.items();
    const CashBookItemPtr *entries = items->constData();
    for (qsizetype i = 0, n = items->size(); i < n; ++i) {
        const double time = times[size_t(i)];
        if (time < near) // NaN (undated) goes on
            continue;
        CashBookItem *entry = entries[i].get();
        if (entry == skip)
            continue;
        Place place;
        place.index = i;
        if (!std::isnan(time))
            place.day = dayKey(LedgerText::localDay(Value::date(time)));
        if (place.day < from.day)
            continue;
        const Properties &values = entry->properties();
        place.number = number.find(values).intValue();
        if (from < place)
            later.append({place, amountOf(income.find(values), expense.find(values)), entry});
    }
    std::sort(later.begin(), later.end(),
              [](const Later &a, const Later &b) { return a.place < b.place; });
    return later;
}

// The balance from the change on, worked back from the book's end: the first place below 0.
std::optional<Shortfall> firstShortfall(double end, const QList<Later> &later, qint64 changeDay)
{
    double rest = 0;
    for (const Later &entry : later)
        rest += entry.amount;
    double balance = end - rest;
    if (balance < -0.001)
        return Shortfall{dayOf(changeDay), balance};
    for (const Later &entry : later) {
        balance += entry.amount;
        if (balance < -0.001)
            return Shortfall{dayOf(entry.place.day), balance};
    }
    return std::nullopt;
}

// A new entry of `day` that puts `change` into the book.
Plan additionPlan(const Cashbook &book, const QDate &day, float change)
{
    const qsizetype count = book.items() ? book.items()->size() : 0;
    const Place place{dayKey(day), count + 1, count};
    Plan plan;
    plan.later = entriesAfter(book, place, nullptr);
    plan.end = float(book.floatValue(CashbookKey::kassenbestand)) + change;
    // Only what lowers the balance is checked: a book that is below 0 from an older version may
    // still take money in.
    if (change < 0.0f)
        plan.shortfall = firstShortfall(plan.end, plan.later, place.day);
    return plan;
}

// Taking the entry at `index` out of the book.
Plan deletionPlan(const Cashbook &book, const CashBookItem &entry, qsizetype index)
{
    const float expense = float(entry.floatValue(K::sumAusgabe));
    const float income = float(entry.floatValue(K::sumEinnahme));
    const Value date = entry.value(K::date);
    Place place{Place::undated, entry.value(K::nummer).intValue(), index};
    if (date.kind() == Value::Kind::Date)
        place.day = dayKey(LedgerText::localDay(date));
    Plan plan;
    plan.later = entriesAfter(book, place, &entry);
    // What the entry took from the balance goes back, whatever its sign.
    float balance = float(book.floatValue(CashbookKey::kassenbestand));
    if (expense != 0) {
        qCDebug(lcCashBook, "Ausgabe: %lf", double(expense));
        balance += expense;
    }
    if (income != 0) {
        qCDebug(lcCashBook, "Einnahme: %lf", double(income));
        balance -= income;
    }
    plan.end = balance;
    if (double(income) - double(expense) > 0)
        plan.shortfall = firstShortfall(plan.end, plan.later, place.day);
    return plan;
}

// Stores the running balance from the change on: in the new entry (when one is added), in the
// entries after it, and the end in the book. A table showing the book is told when entries it
// already shows changed.
void keepBalances(ListController &entries, Cashbook &book, CashBookItem *added, const Plan &plan)
{
    double rest = 0;
    for (const Later &entry : plan.later)
        rest += entry.amount;
    double balance = plan.end - rest;
    if (added)
        added->setValue(K::kassenbestand,
                        Value::fromFloat(plan.later.isEmpty() ? plan.end : float(balance)));
    bool rewritten = false;
    for (qsizetype i = 0; i < plan.later.size(); ++i) {
        const Later &entry = plan.later.at(i);
        balance += entry.amount;
        const float stored = i + 1 == plan.later.size() ? plan.end : float(balance);
        if (float(entry.entry->floatValue(K::kassenbestand)) != stored ||
            entry.entry->value(K::kassenbestand).kind() != Value::Kind::Float) {
            entry.entry->setValue(K::kassenbestand, Value::fromFloat(stored));
            rewritten = true;
        }
    }
    book.setValue(CashbookKey::kassenbestand, Value::fromFloat(plan.end));
    if (rewritten && entries.content().identity() == book.items().get())
        entries.refresh();
}

QString filled(const QString &text, const QString &first, const QString &second)
{
    return UiText(text).shown().arg(first, second);
}

} // namespace

void prepare(ListController &entries)
{
    entries.setSortDescriptors({{K::nummer}});
}

namespace {

// The journal entry's sum as the book takes it; nothing for a sum beyond the bound of amounts,
// which a file of an older version may hold.
std::optional<float> takenAmount(const Item &entry)
{
    const Value amount = entry.value(ItemKey::amount);
    if (amount.isText()) {
        const AmountReader::Reading reading = AmountReader::read(amount.toString());
        if (reading.tooLarge)
            return std::nullopt;
        return float(reading.amount.value_or(0.0));
    }
    const float stored = float(amount.floatValue());
    if (!AmountReader::checked(double(stored)))
        return std::nullopt;
    return stored;
}

} // namespace

float journalAmount(const Item &entry)
{
    return takenAmount(entry).value_or(0.0f);
}

bool keepsBalance(float balance, float change)
{
    if (!(change < 0.0f))
        return true;
    return double(balance + change) >= -0.001;
}

float takeOverChange(const Item &entry)
{
    // An expense takes its sum out, anything else puts it in: a credit note paid in cash (income
    // below 0) takes money out as well.
    const float amount = journalAmount(entry);
    return entry.integerValue(ItemKey::kind) == 1 ? -amount : amount;
}

bool checkPossibillity(float balance, const Item &entry)
{
    if (!takenAmount(entry))
        return false;
    return keepsBalance(balance, takeOverChange(entry));
}

std::optional<int> bookYear(const QString &title)
{
    const QString trimmed = title.trimmed();
    bool ok = false;
    const int year = trimmed.toInt(&ok);
    if (ok && trimmed.size() == 4 && year > 0)
        return year;
    return std::nullopt;
}

QDate bookYearStart(const QString &title, const QDate &today)
{
    return QDate(bookYear(title).value_or(today.year()), 1, 1);
}

QDate dayInBookYear(const QString &title, const QDate &today)
{
    const std::optional<int> year = bookYear(title);
    if (!year || !today.isValid())
        return today;
    const QDate month(*year, today.month(), 1);
    return QDate(*year, today.month(), std::min(today.day(), month.daysInMonth()));
}

QString yearRefusal(const Cashbook &book, const QDate &day)
{
    const std::optional<int> year = bookYear(book.text(CashbookKey::title));
    if (!year || !day.isValid() || day.year() == *year)
        return QString();
    return filled(Messages::outsideYear, LedgerText::mediumDate(day), QString::number(*year));
}

std::optional<Shortfall> shortfall(const Cashbook &book, const QDate &day, float change)
{
    return additionPlan(book, day, change).shortfall;
}

std::optional<Shortfall> shortfallWithout(const Cashbook &book, const CashBookItem &entry)
{
    if (!book.items())
        return std::nullopt;
    const auto at = std::find_if(book.items()->cbegin(), book.items()->cend(),
                                 [&entry](const CashBookItemPtr &e) { return e.get() == &entry; });
    if (at == book.items()->cend())
        return std::nullopt;
    return deletionPlan(book, entry, at - book.items()->cbegin()).shortfall;
}

QString deletionRefusal(const Shortfall &shortfall)
{
    return filled(Messages::cannotDelete, LedgerText::mediumDate(shortfall.day),
                  LedgerText::amount(shortfall.balance, true));
}

QString takeOverRefusal(const Cashbook &book, const Item &journal)
{
    if (!takenAmount(journal))
        return AmountReader::tooLargeText(Messages::journalField);
    return depositRefusal(book, takeOverChange(journal),
                          LedgerText::localDay(journal.value(ItemKey::date)));
}

QString depositRefusal(const Cashbook &book, float sum, const QDate &day)
{
    QString refusal = yearRefusal(book, day);
    if (refusal.isEmpty() && shortfall(book, day, sum))
        refusal = UiText(Messages::negativeBalance).shown();
    return refusal;
}

CashBookItemPtr takeOver(ListController &entries, Cashbook &book, Item &journal,
                         const QString &title, const QString &beleg, const QString &konto)
{
    const QDate day = LedgerText::localDay(journal.value(ItemKey::date));
    if (!yearRefusal(book, day).isEmpty() || !takenAmount(journal))
        return {};
    const float amount = journalAmount(journal);
    const bool expense = journal.integerValue(ItemKey::kind) == 1;
    const Plan plan = additionPlan(book, day, expense ? -amount : amount);
    if (plan.shortfall)
        return {};
    journal.setValue(ItemKey::misc9, Value::text(marker));
    const CashBookItemPtr entry = newEntry(book);
    entry->setValue(K::vorfall, Value::text(title));
    entry->setValue(K::beleg, Value::text(beleg));
    entry->setValue(K::taxRate, journal.value(ItemKey::taxPerecent));
    entry->setValue(K::konto, Value::text(konto));
    entry->setValue(K::taxAmount, journal.value(ItemKey::taxFee));
    entry->setValue(K::date, journal.value(ItemKey::date));
    entry->setValue(expense ? K::sumAusgabe : K::sumEinnahme, Value::fromFloat(amount));
    entry->setValue(K::image, Value::image(expense ? QStringLiteral("miniItemRed")
                                                   : QStringLiteral("miniItemGreen")));
    keepBalances(entries, book, entry.get(), plan);
    appendEntry(entries, book, entry);
    return entry;
}

CashBookItemPtr addDeposit(ListController &entries, Cashbook &book, const QString &description,
                           float sum, const QDate &day)
{
    if (!yearRefusal(book, day).isEmpty())
        return {};
    const Plan plan = additionPlan(book, day, sum);
    if (plan.shortfall)
        return {};
    const CashBookItemPtr entry = newEntry(book);
    entry->setValue(K::date, Value::date(day.startOfDay()));
    entry->setValue(K::vorfall, Value::text(description));
    entry->setValue(K::sumEinnahme, Value::fromFloat(sum));
    entry->setValue(K::image, Value::image(QStringLiteral("miniItemGreen")));
    keepBalances(entries, book, entry.get(), plan);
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
        entry->setValue(K::kassenbestand, Value::fromFloat(*carryOver));
        book->setValue(CashbookKey::kassenbestand, Value::fromFloat(*carryOver));
        appendEntry(entries, *book, entry);
        entries.rearrangeObjects();
    }
    books.refresh(book);
    return book;
}

bool deleteEntry(ListController &entries, Cashbook &book, const CashBookItemPtr &entry)
{
    if (!entry || !book.items())
        return false;
    const qsizetype index = book.items()->indexOf(entry);
    if (index < 0)
        return false;
    const Plan plan = deletionPlan(book, *entry, index);
    if (plan.shortfall)
        return false;
    // The controller showing the book finds the entry's row; that row is removed without a
    // search through a long book.
    const bool shown = entries.content().identity() == book.items().get();
    const qsizetype row = shown ? rowOf(entries, entry) : -1;
    if (row >= 0) {
        entries.removeObjectsAtArrangedObjectIndexes({row});
    } else if (shown) {
        entries.removeObject(entry); // filtered out of the arrangement
    } else {
        book.items()->removeOne(entry);
        RecordEvents::listChanged(book.items());
    }
    keepBalances(entries, book, nullptr, plan);
    return true;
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

qint64 cents(float amount)
{
    return std::llround(double(amount) * 100.0);
}

// What an entry puts into the printed balance, in the cents its amount is printed with: an entry
// that pays out takes its expense, any other brings its income in (a negative deposit takes it).
qint64 printedChange(float income, float expense)
{
    return expense != 0 ? -cents(expense) : cents(income);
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
    // The balance is carried in whole cents of the printed amounts, so each printed balance is
    // the one before it and the printed amount, to the cent.
    bestand = double(std::llround(bestand * 100.0) + printedChange(income, expense)) / 100.0;
    if (expense != 0) {
        amountText = QStringLiteral("- ") + (expense > 0 ? entryAmount(expense) : QString());
        if (!vatText.isEmpty())
            vatText = QStringLiteral("- ") + vatText;
    } else {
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

QList<RecordPtr> printOrder(const QList<RecordPtr> &entries)
{
    struct Placed
    {
        Place place;
        RecordPtr entry;
    };
    std::vector<Placed> placed;
    placed.reserve(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const RecordPtr &entry = entries.at(i);
        if (!entry)
            continue;
        Place place;
        place.index = i;
        const Value date = entry->value(K::date);
        if (date.kind() == Value::Kind::Date)
            place.day = dayKey(LedgerText::localDay(date));
        place.number = entry->value(K::nummer).intValue();
        placed.push_back({place, entry});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.place < b.place; });
    QList<RecordPtr> ordered;
    ordered.reserve(qsizetype(placed.size()));
    for (const Placed &p : placed)
        ordered.append(p.entry);
    return ordered;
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
    // The entries go in the book's order of days, as its running balance goes, whatever order
    // the table shows them in: a back-dated entry is printed where its day puts it.
    LedgerPrint::appendRows<CashBookItem>(
        report.items, columnHeaderHtml(), printOrder(entries),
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

// The fields of a row that hold digits and signs only, gathered and added to the file's text at
// once: a long book's file would otherwise grow a few characters at a time.
class PlainFields
{
public:
    explicit PlainFields(QString &out)
        : m_out(out)
    {}

    void integerField(const Value &value)
    {
        add('"');
        if (!value.isNull()) {
            char digits[24];
            char *const end = digits + sizeof digits;
            char *p = end;
            const qint64 number = value.intValue();
            quint64 magnitude = number < 0 ? 0 - quint64(number) : quint64(number);
            do {
                *--p = char('0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude > 0);
            if (number < 0)
                *--p = '-';
            add(p, int(end - p));
        }
        add("\";", 2);
    }
    // "dd.MM.yy", the short style of the file.
    void dayField(const QDate &day)
    {
        add('"');
        if (day.isValid()) {
            int year = 0;
            int month = 0;
            int dayOfMonth = 0;
            day.getDate(&year, &month, &dayOfMonth);
            twoDigits(dayOfMonth);
            add('.');
            twoDigits(month);
            add('.');
            twoDigits(((year % 100) + 100) % 100);
        }
        add("\";", 2);
    }
    // A sum with `suffix`; the empty field where `shown` is false.
    void sumField(float value, bool shown, bool grouped, const char *suffix = "")
    {
        add('"');
        if (shown) {
            char digits[LedgerText::amountLength];
            char *const end = digits + sizeof digits;
            if (const char *p = LedgerText::writeAmount(end, value, grouped)) {
                add(p, int(end - p));
            } else {
                flush();
                LedgerText::appendAmount(m_out, value, grouped);
            }
            add(suffix, int(std::strlen(suffix)));
        }
        add("\";", 2);
    }
    void add(char c) { m_text[m_size++] = c; }
    void flush()
    {
        m_out += QLatin1StringView(m_text, m_size);
        m_size = 0;
    }

private:
    void add(const char *text, int size)
    {
        std::memcpy(m_text + m_size, text, size_t(size));
        m_size += size;
    }
    void twoDigits(int value)
    {
        add(char('0' + value / 10 % 10));
        add(char('0' + value % 10));
    }

    QString &m_out;
    // Four sums with their quotes and suffix, or a number and a day.
    char m_text[4 * (LedgerText::amountLength + 8)];
    int m_size = 0;
};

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
    enum { Number, Date, Beleg, Vorfall, Konto, Income, Expense, Vat, Rate };
    LedgerText::KeyReader read({K::nummer, K::date, K::beleg, K::vorfall, K::konto,
                                K::sumEinnahme, K::sumAusgabe, K::taxAmount, K::taxRate});
    QString text;
    text.reserve(entries.size() * 160);
    PlainFields plain(text);
    // The entries of a long book lie all over memory: each is asked for a few rows ahead.
    constexpr qsizetype ahead = 16;
    for (qsizetype row = 0, rows = entries.size(); row < rows; ++row) {
        if (row + ahead < rows)
            __builtin_prefetch(entries.at(row + ahead).get());
        if (row + ahead / 2 < rows) {
            const Properties &next = entries.at(row + ahead / 2)->properties();
            for (qsizetype i = 0; i < next.size(); i += 4)
                __builtin_prefetch(&next.valueAt(i));
        }
        read.read(*entries.at(row));
        const float vat = float(read[Vat].floatValue());
        const float rate = float(read[Rate].floatValue());
        plain.integerField(read[Number]);
        plain.dayField(LedgerText::localDay(read[Date]));
        plain.flush();
        // Texts are read in place: a copy of each would touch its shared count for nothing.
        appendCleanedField(text, read[Beleg].textView());
        appendCleanedField(text, read[Vorfall].textView());
        appendCleanedField(text, read[Konto].textView());
        const float income = float(read[Income].floatValue());
        const float expense = float(read[Expense].floatValue());
        // Income and expense are empty only at 0, tax and rate at 0 and below; sums are grouped
        // from 1000 on, the rate never.
        plain.sumField(income, income != 0, income >= 1000);
        plain.sumField(expense, expense != 0, expense >= 1000);
        plain.sumField(vat, vat > 0, vat >= 1000);
        plain.sumField(rate, rate > 0, false, " %");
        plain.add('\n');
        plain.flush();
    }
    return text;
}

} // namespace CashBookLedger
