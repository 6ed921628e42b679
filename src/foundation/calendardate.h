#pragma once

#include <QDateTime>
#include <QLocale>
#include <QVariant>

// Calendar arithmetic on dates: building dates from fields, adding calendar years, months and
// seconds, reading fields, cutting a date to the start or end of its minute, hour, day, week,
// month or year, and rounding.
//
// Every operation works in the Gregorian calendar of the system time zone and of the default
// locale (first weekday, week-of-year rules), read afresh on every call, so a change of the
// time zone or region takes effect at once. Results are local times. An invalid date in gives
// an invalid date (or 0) out. Weekday numbers run from 1 (Sunday) to 7 (Saturday).
namespace CalendarDate {

// The settings key that may name the first day of the week (its value goes to weekStartDay()).
inline const QString WeekStartKey = QStringLiteral("weekStart");

// The calendar as currently set: the default locale, its first weekday (1 = Sunday) and the
// smallest number of days the first week of a year must have in that year.
struct Calendar
{
    QLocale locale;
    int firstWeekday = 2;
    int minimumDaysInFirstWeek = 4;
};

Calendar currentCalendar();

// Building is lenient: fields beyond their range carry into the next larger unit (minute 60 is
// the next hour, day 32 of January is 1 February, month 13 is January of the next year). A wall
// time that a change to summer time skips is moved forward by the change.
QDateTime dateWithYear(qint64 year, qint64 month);
QDateTime dateWithYear(qint64 year, qint64 month, quint64 day, quint64 hour, quint64 minute,
                       quint64 second);

// Whole calendar days from `date` to `receiver` (negative when `date` is later); 23 hours and
// 59 minutes are 0 days, and a day across a change of daylight-saving time is still a day.
qint64 daysSinceDate(const QDateTime &receiver, const QDateTime &date);

// The receiver cut to its whole second, plus n calendar years. The day of the month is kept
// where it exists and pinned to the month's last day otherwise. When n is greater than 1 the
// result is one second earlier still.
QDateTime dateByAddingYears(const QDateTime &receiver, qint64 n);
QDateTime dateByAddingMonths(const QDateTime &receiver, qint64 n);
QDateTime dateByAddingSeconds(const QDateTime &receiver, qint64 n);

int secondOfMinute(const QDateTime &receiver);
int minuteOfHour(const QDateTime &receiver);
int hourOfDay(const QDateTime &receiver);
// Milliseconds since the Unix epoch.
qint64 milliseconds(const QDateTime &receiver);
int weekOfYear(const QDateTime &receiver);
int yearOfCommonEra(const QDateTime &receiver);
int monthOfYear(const QDateTime &receiver);
int dayOfMonth(const QDateTime &receiver);
int dayOfWeek(const QDateTime &receiver);

QDateTime dayStart(const QDateTime &receiver);
// 23:59:59.000 of the receiver's day.
QDateTime dayEnd(const QDateTime &receiver);
// dayStart() moved back by exactly 24 hours of absolute time.
QDateTime yesterdayStart(const QDateTime &receiver);
QDateTime hourStart(const QDateTime &receiver);
QDateTime minuteStart(const QDateTime &receiver);
// The start of the next minute when the second field is above 0, else of the same minute.
QDateTime minuteEnd(const QDateTime &receiver);
// The minute cut down to a multiple of 5, second 0.
QDateTime last5minutes(const QDateTime &receiver);
// The minute raised to the next multiple of 5 unless it is one already, second 0.
QDateTime next5minutes(const QDateTime &receiver);

// The first day of the week (1 = Sunday) named by the weekStart setting, whose value is one of
// "sunday", "monday", "thuesday", "wednesday", "thursday", "friday", "saturday"; without such a
// value, the calendar's first weekday.
int weekStartDay(const QVariant &weekStartSetting);
// 00:00:00 on the first day of the calendar week that holds the receiver.
QDateTime weekStart(const QDateTime &receiver);
// The last second of that week.
QDateTime weekEnd(const QDateTime &receiver);
QDateTime monthStart(const QDateTime &receiver);
QDateTime monthEnd(const QDateTime &receiver);
QDateTime yearStart(const QDateTime &receiver);
QDateTime yearEnd(const QDateTime &receiver);

// `date` moved by the daylight-saving offset at `date` minus the one at the receiver.
QDateTime dayLightFixedDate(const QDateTime &receiver, const QDateTime &date);
// The receiver rounded to the nearest multiple of `interval` seconds, counted from
// 2001-01-01 00:00:00 UTC (not from local midnight).
QDateTime roundToInterval(const QDateTime &receiver, double interval);
// The next multiple of `interval` at or after the receiver, plus interval / 60 seconds.
QDateTime roundUpToInterval(const QDateTime &receiver, double interval);

} // namespace CalendarDate
