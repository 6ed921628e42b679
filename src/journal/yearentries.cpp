#include "journal/yearentries.h"

#include "model/recordkeys.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <vector>

namespace YearEntries {

namespace {

// Sorts the entries from `from` on by date. Keys computed once: a year holds 100,000 entries;
// the entries' shared pointers are moved, never copied.
void sortByDate(QList<ItemPtr> &items, qsizetype from = 0)
{
    std::vector<std::pair<double, qsizetype>> keys;
    keys.reserve(size_t(items.size() - from));
    for (qsizetype i = from; i < items.size(); ++i)
        keys.emplace_back(dateKey(*items.at(i)), i);
    const auto earlier = [](const auto &a, const auto &b) { return a.first < b.first; };
    // A period kept in date order, as most are, stays as it is.
    if (std::is_sorted(keys.begin(), keys.end(), earlier))
        return;
    std::stable_sort(keys.begin(), keys.end(), earlier);
    std::vector<ItemPtr> sorted;
    sorted.reserve(keys.size());
    for (const auto &key : keys)
        sorted.push_back(std::move(items[key.second]));
    std::move(sorted.begin(), sorted.end(), items.begin() + from);
}

void appendItems(QList<ItemPtr> &out, const Thelist &period)
{
    if (const auto &items = period.items()) {
        for (const ItemPtr &item : *items) {
            if (item)
                out.append(item);
        }
    }
}

// Room for every entry of the periods, so gathering a year copies no list.
QList<ItemPtr> roomFor(const QList<ThelistPtr> &periods)
{
    qsizetype total = 0;
    for (const ThelistPtr &period : periods)
        total += period && period->items() ? period->items()->size() : 0;
    QList<ItemPtr> all;
    all.reserve(total);
    return all;
}

} // namespace

// An entry without a date sorts first, as an absent value does in the lists.
double dateKey(const Item &item)
{
    static const Properties::KeyId key = Properties::internKey(ItemKey::date);
    // An entry keeps its keys in the order of the defaults, the date among the first: a look at
    // the first few finds it in memory about to be read anyway, where the key table, kept
    // apart, costs one more fetch per entry of a large year.
    const Properties &properties = item.properties();
    const Value *date = nullptr;
    const qsizetype near = std::min<qsizetype>(properties.size(), 16);
    for (qsizetype i = 0; i < near && !date; ++i) {
        if (properties.keyIdAt(i) == key)
            date = &properties.valueAt(i);
    }
    if (!date)
        date = properties.find(key);
    return date && date->kind() == Value::Kind::Date ? date->secondsSinceReferenceDate()
                                                     : -std::numeric_limits<double>::infinity();
}

QList<ItemPtr> byDate(const Thelist &period)
{
    QList<ItemPtr> items;
    appendItems(items, period);
    sortByDate(items);
    return items;
}

QList<ItemPtr> periodByPeriod(const QList<ThelistPtr> &periods)
{
    QList<ItemPtr> all = roomFor(periods);
    for (const ThelistPtr &period : periods) {
        if (!period)
            continue;
        const qsizetype start = all.size();
        appendItems(all, *period);
        sortByDate(all, start);
    }
    return all;
}

QList<ItemPtr> inStoredOrder(const QList<ThelistPtr> &periods)
{
    QList<ItemPtr> all = roomFor(periods);
    for (const ThelistPtr &period : periods) {
        if (period)
            appendItems(all, *period);
    }
    return all;
}

QList<ItemPtr> acrossTheYear(const QList<ThelistPtr> &periods)
{
    QList<ItemPtr> all = inStoredOrder(periods);
    sortByDate(all);
    return all;
}

QList<ThelistPtr> periodsOf(const Year &year)
{
    return year.thelists() ? *year.thelists() : QList<ThelistPtr>();
}

QList<ItemPtr> everyEntry(const QList<YearPtr> &years)
{
    QList<ThelistPtr> periods;
    for (const YearPtr &year : years) {
        if (year)
            periods.append(periodsOf(*year));
    }
    return acrossTheYear(periods);
}

PeriodSums &PeriodSums::operator+=(const PeriodSums &other)
{
    expenseWith += other.expenseWith;
    expenseWithout += other.expenseWithout;
    incomeWith += other.incomeWith;
    incomeWithout += other.incomeWithout;
    openWith += other.openWith;
    openWithout += other.openWithout;
    return *this;
}

PeriodSums sums(const Thelist &period)
{
    PeriodSums s;
    if (!period.items())
        return s;
    for (const ItemPtr &item : *period.items()) {
        if (!item)
            continue;
        const Properties &p = item->properties();
        s.expenseWith.add(float(p.floatValue(ItemKey::expenseWith)));
        s.expenseWithout.add(float(p.floatValue(ItemKey::expenseWithout)));
        s.incomeWith.add(float(p.floatValue(ItemKey::incomeWith)));
        s.incomeWithout.add(float(p.floatValue(ItemKey::incomeWithout)));
        s.openWith.add(float(p.floatValue(ItemKey::openWith)));
        s.openWithout.add(float(p.floatValue(ItemKey::openWithout)));
    }
    return s;
}

QList<AccountSection> profitSections(const QList<ThelistPtr> &periods,
                                     const QList<AccountPtr> &accounts)
{
    QList<AccountSection> sections;
    QHash<QString, qsizetype> sectionOfNumber;
    for (const AccountPtr &account : accounts) {
        if (!account)
            continue;
        const QString number = account->text(AccountKey::number);
        if (sectionOfNumber.contains(number))
            continue; // a second account with the number would list the same entries again
        sectionOfNumber.insert(number, sections.size());
        sections.append({number, account->text(AccountKey::title), {}});
    }
    for (const ItemPtr &item : acrossTheYear(periods)) {
        const QString number = item->text(ItemKey::accountNumber);
        auto found = sectionOfNumber.constFind(number);
        if (found == sectionOfNumber.constEnd()) {
            found = sectionOfNumber.insert(number, sections.size());
            sections.append({number, item->text(ItemKey::account), {}});
        }
        sections[*found].entries.append(item);
    }
    QList<AccountSection> filled;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (!sections[i].entries.isEmpty())
            filled.append(std::move(sections[i]));
    }
    return filled;
}

} // namespace YearEntries
