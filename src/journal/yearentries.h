#pragma once

#include "foundation/centsum.h"
#include "model/account.h"
#include "model/item.h"
#include "model/thelist.h"
#include "model/year.h"

#include <QList>
#include <QString>

// The entries of a year as the year reports, the year export and the search take them. Every
// order is stable: entries of the same moment keep the order they were gathered in.
namespace YearEntries {

// The period's entries by date, ascending.
QList<ItemPtr> byDate(const Thelist &period);
// Each period's entries by date, the periods in the order given, one after the other.
QList<ItemPtr> periodByPeriod(const QList<ThelistPtr> &periods);
// Every entry of the periods, the periods in the order given, each in its stored order.
QList<ItemPtr> inStoredOrder(const QList<ThelistPtr> &periods);
// Every entry of the periods in one date order across the whole year.
QList<ItemPtr> acrossTheYear(const QList<ThelistPtr> &periods);
// Every entry of every period of every year, by date (the search list).
QList<ItemPtr> everyEntry(const QList<YearPtr> &years);
// What entries are put in date order by: the seconds of their date; an entry without a date
// sorts first.
double dateKey(const Item &item);
// The year's periods in their stored order.
QList<ThelistPtr> periodsOf(const Year &year);

// The six sums of a period's entries, each entry's amount as its line prints it, in whole
// cents: a year's total is then exactly the sum of its periods' and of its entries' lines.
struct PeriodSums
{
    CentSum expenseWith;
    CentSum expenseWithout;
    CentSum incomeWith;
    CentSum incomeWithout;
    CentSum openWith;
    CentSum openWithout;

    PeriodSums &operator+=(const PeriodSums &other);
};
PeriodSums sums(const Thelist &period);

// One section of the profit determination: an account number, its heading title and the
// year's entries booked on it, by date.
struct AccountSection
{
    QString number;
    QString title;
    QList<ItemPtr> entries;
};

// The year's entries grouped by account number: one section per distinct number of the
// accounts list, in that list's order, titled by the first account with the number; then the
// entries whose number names no account, one section per number in the order the numbers first
// occur by date, titled by the entry's own account. Every entry stands in exactly one section;
// accounts without entries give none.
QList<AccountSection> profitSections(const QList<ThelistPtr> &periods,
                                     const QList<AccountPtr> &accounts);

} // namespace YearEntries
