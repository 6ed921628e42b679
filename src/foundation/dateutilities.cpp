/*
 * Shifts dates by fixed spans, compares them and measures the gap between them. Shifts go through
 * shifted() and whole-unit differences through unitsBetween(), both of which work on elapsed
 * milliseconds. Day comparisons use the local date, while week, month, year and time-of-day fields
 * are read through CalendarDate. Only componentsWithOffsetFromDate() steps along the calendar,
 * with the help of LocalTime. Functions about the present hand `now` on to these same helpers, so
 * one value of `now` decides a whole answer and no state is shared.
 */
#include "foundation/dateutilities.h"

#include "foundation/calendardate.h"
#include "foundation/localtime.h"

namespace DateUtilities {
namespace {

// `length` is in seconds, hence the factor 1000, and `count` may be negative. Two days forward is
// 2 * 86,400 * 1000 = 172,800,000 ms. An invalid date stays invalid, so comparisons built on the
// result answer false.
QDateTime shifted(const QDateTime &date, qint64 count, qint64 length)
{
    return date.addMSecs(count * length * 1000);
}

// Whole units between two dates, truncated toward zero.
qint64 unitsBetween(const QDateTime &later, const QDateTime &earlier, qint64 length)
{
    // The 0 for an invalid date looks the same as two dates less than one unit apart, so a caller
    // who needs to tell them apart must check validity first.
    if (!later.isValid() || !earlier.isValid())
        return 0;
    // 119,999 ms gives 1 minute, and -119,999 ms gives -1 rather than -2.
    return earlier.msecsTo(later) / (length * 1000);
}

// Converting first files a date held in UTC under the day of the local clock: 23:30 UTC is already
// the next day at UTC+1.
QDate localDate(const QDateTime &date)
{
    return date.toLocalTime().date();
}

// The calendar difference from `from` to `to`, `to` not earlier than `from`.
DateComponents forwardDifference(const QDateTime &from, const QDateTime &to)
{
    DateComponents c;
    const QDate fromDate = localDate(from);
    const QDate toDate = localDate(to);

    // Counting months from year 0 takes care of year boundaries: November 2023 to February 2024 is
    // 24,290 - 24,287 = 3.
    qint64 months = (qint64(toDate.year()) * 12 + toDate.month()) -
                    (qint64(fromDate.year()) * 12 + fromDate.month());
    // The count ignores day and time, so it can be too high. From 31 January 10:00 to 1 March
    // 09:00 in a common year it starts at 2, but 31 March lies past the end, which leaves 1.
    while (months > 0 && LocalTime::addMonths(from, months) > to)
        --months;
    c.year = months / 12;
    c.month = months % 12;
    // Added to `from` in one step, so the day is pinned to a shorter month only once; in the
    // example this is 28 February 10:00.
    const QDateTime afterMonths = LocalTime::addMonths(from, months);

    // Days between the local dates, again lowered when the time of day overshoots: 1 day would
    // reach 1 March 10:00, so 0 remain.
    qint64 days = localDate(afterMonths).daysTo(toDate);
    while (days > 0 && LocalTime::addDays(afterMonths, days) > to)
        --days;
    c.week = days / 7;
    c.day = days % 7;

    // The remainder is elapsed time with its milliseconds dropped. Without a clock change, the
    // example ends as 1 month and 23 hours.
    const qint64 rest = LocalTime::addDays(afterMonths, days).msecsTo(to) / 1000;
    c.hour = rest / 3600;
    c.minute = rest % 3600 / 60;
    c.second = rest % 60;
    return c;
}

} // namespace

QDateTime dateWithDaysFromNow(qint64 days, const QDateTime &now)
{
    return shifted(now, days, Day);
}

QDateTime dateWithDaysBeforeNow(qint64 days, const QDateTime &now)
{
    return shifted(now, -days, Day);
}

QDateTime dateTomorrow(const QDateTime &now)
{
    return dateWithDaysFromNow(1, now);
}

QDateTime dateYesterday(const QDateTime &now)
{
    return dateWithDaysBeforeNow(1, now);
}

QDateTime dateWithHoursFromNow(qint64 hours, const QDateTime &now)
{
    return shifted(now, hours, Hour);
}

QDateTime dateWithHoursBeforeNow(qint64 hours, const QDateTime &now)
{
    return shifted(now, -hours, Hour);
}

QDateTime dateWithMinutesFromNow(qint64 minutes, const QDateTime &now)
{
    return shifted(now, minutes, Minute);
}

QDateTime dateWithMinutesBeforeNow(qint64 minutes, const QDateTime &now)
{
    return shifted(now, -minutes, Minute);
}

bool isEqualToDateIgnoringTime(const QDateTime &receiver, const QDateTime &date)
{
    // Without the validity tests, two null dates would count as the same day.
    return receiver.isValid() && date.isValid() && localDate(receiver) == localDate(date);
}

bool isToday(const QDateTime &receiver, const QDateTime &now)
{
    return isEqualToDateIgnoringTime(receiver, now);
}

bool isTomorrow(const QDateTime &receiver, const QDateTime &now)
{
    return isEqualToDateIgnoringTime(receiver, dateTomorrow(now));
}

bool isYesterday(const QDateTime &receiver, const QDateTime &now)
{
    return isEqualToDateIgnoringTime(receiver, dateYesterday(now));
}

bool isSameWeekAsDate(const QDateTime &receiver, const QDateTime &date)
{
    if (!receiver.isValid() || !date.isValid())
        return false;
    // Both tests are needed: closeness alone would also join a Friday to the following Monday.
    if (CalendarDate::weekOfYear(receiver) != CalendarDate::weekOfYear(date))
        return false;
    // The same week number a year apart is not the same week.
    return qAbs(date.msecsTo(receiver) / 1000) < Week;
}

bool isThisWeek(const QDateTime &receiver, const QDateTime &now)
{
    return isSameWeekAsDate(receiver, now);
}

bool isNextWeek(const QDateTime &receiver, const QDateTime &now)
{
    return isSameWeekAsDate(receiver, shifted(now, 1, Week));
}

bool isLastWeek(const QDateTime &receiver, const QDateTime &now)
{
    return isSameWeekAsDate(receiver, shifted(now, -1, Week));
}

bool isSameMonthAsDate(const QDateTime &receiver, const QDateTime &date)
{
    // The year must match too, or January 2023 and January 2024 would count as one month.
    return receiver.isValid() && date.isValid() && month(receiver) == month(date) &&
           year(receiver) == year(date);
}

bool isThisMonth(const QDateTime &receiver, const QDateTime &now)
{
    return isSameMonthAsDate(receiver, now);
}

bool isSameYearAsDate(const QDateTime &receiver, const QDateTime &date)
{
    return receiver.isValid() && date.isValid() && year(receiver) == year(date);
}

bool isThisYear(const QDateTime &receiver, const QDateTime &now)
{
    return isSameYearAsDate(receiver, now);
}

bool isNextYear(const QDateTime &receiver, const QDateTime &now)
{
    // Compares calendar years, not a distance of twelve months: with `now` on 31 December 2024, 1
    // January 2025 is already next year.
    return receiver.isValid() && now.isValid() && year(receiver) == year(now) + 1;
}

bool isLastYear(const QDateTime &receiver, const QDateTime &now)
{
    return receiver.isValid() && now.isValid() && year(receiver) == year(now) - 1;
}

bool isEarlierThanDate(const QDateTime &receiver, const QDateTime &date)
{
    // Strict, as in isLaterThanDate(), so equal instants are neither earlier nor later.
    return receiver.isValid() && date.isValid() && receiver < date;
}

bool isLaterThanDate(const QDateTime &receiver, const QDateTime &date)
{
    return receiver.isValid() && date.isValid() && receiver > date;
}

bool isTypicallyWeekend(const QDateTime &receiver)
{
    const qint64 day = weekday(receiver);
    // Works only with weekdays numbered from Sunday as 1 to Saturday as 7.
    return day == 1 || day == 7;
}

bool isTypicallyWorkday(const QDateTime &receiver)
{
    // The negation alone would leave the answer for an invalid date to whatever weekday number it
    // yields; the test makes it false.
    return receiver.isValid() && !isTypicallyWeekend(receiver);
}

QDateTime dateByAddingDays(const QDateTime &receiver, qint64 days)
{
    return shifted(receiver, days, Day);
}

QDateTime dateBySubtractingDays(const QDateTime &receiver, qint64 days)
{
    return dateByAddingDays(receiver, -days);
}

QDateTime dateByAddingHours(const QDateTime &receiver, qint64 hours)
{
    return shifted(receiver, hours, Hour);
}

QDateTime dateBySubtractingHours(const QDateTime &receiver, qint64 hours)
{
    return dateByAddingHours(receiver, -hours);
}

QDateTime dateByAddingMinutes(const QDateTime &receiver, qint64 minutes)
{
    return shifted(receiver, minutes, Minute);
}

QDateTime dateBySubtractingMinutes(const QDateTime &receiver, qint64 minutes)
{
    return dateByAddingMinutes(receiver, -minutes);
}

QDateTime dateAtStartOfDay(const QDateTime &receiver)
{
    return CalendarDate::dayStart(receiver);
}

DateComponents componentsWithOffsetFromDate(const QDateTime &receiver, const QDateTime &date)
{
    if (!receiver.isValid() || !date.isValid())
        return {};
    if (receiver >= date)
        return forwardDifference(date, receiver);
    // Measured from the earlier date and then negated, so swapping the arguments changes only the
    // signs. Stepping backwards could give other numbers, because month ends are pinned.
    DateComponents c = forwardDifference(receiver, date);
    for (qint64 *field : {&c.year, &c.month, &c.week, &c.day, &c.hour, &c.minute, &c.second})
        *field = -*field;
    return c;
}

qint64 minutesAfterDate(const QDateTime &receiver, const QDateTime &date)
{
    return unitsBetween(receiver, date, Minute);
}

qint64 minutesBeforeDate(const QDateTime &receiver, const QDateTime &date)
{
    return unitsBetween(date, receiver, Minute);
}

qint64 hoursAfterDate(const QDateTime &receiver, const QDateTime &date)
{
    return unitsBetween(receiver, date, Hour);
}

qint64 hoursBeforeDate(const QDateTime &receiver, const QDateTime &date)
{
    return unitsBetween(date, receiver, Hour);
}

qint64 daysAfterDate(const QDateTime &receiver, const QDateTime &date)
{
    return unitsBetween(receiver, date, Day);
}

qint64 daysBeforeDate(const QDateTime &receiver, const QDateTime &date)
{
    return unitsBetween(date, receiver, Day);
}

qint64 nearestHour(const QDateTime &now)
{
    // 14:29 gives the hour of 14:59 and 14:30 that of 15:00; 23:45 gives the hour of 00:15 on the
    // next day.
    return hour(shifted(now, 30, Minute));
}

qint64 hour(const QDateTime &receiver)
{
    return CalendarDate::hourOfDay(receiver);
}

qint64 minute(const QDateTime &receiver)
{
    return CalendarDate::minuteOfHour(receiver);
}

qint64 seconds(const QDateTime &receiver)
{
    return CalendarDate::secondOfMinute(receiver);
}

qint64 day(const QDateTime &receiver)
{
    return CalendarDate::dayOfMonth(receiver);
}

qint64 month(const QDateTime &receiver)
{
    return CalendarDate::monthOfYear(receiver);
}

qint64 week(const QDateTime &receiver)
{
    return CalendarDate::weekOfYear(receiver);
}

qint64 weekday(const QDateTime &receiver)
{
    return CalendarDate::dayOfWeek(receiver);
}

qint64 nthWeekday(const QDateTime &receiver)
{
    // Days 1 to 7 give 1, day 8 gives 2 and day 31 gives 5. An invalid date gives 0, which no real
    // day can.
    return receiver.isValid() ? (CalendarDate::dayOfMonth(receiver) - 1) / 7 + 1 : 0;
}

qint64 year(const QDateTime &receiver)
{
    return CalendarDate::yearOfCommonEra(receiver);
}

} // namespace DateUtilities
