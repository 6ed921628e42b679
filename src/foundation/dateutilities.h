#pragma once

#include <QDateTime>

// Dates relative to now, comparisons by calendar day, week, month and year, and shifts by fixed
// lengths of time. Unlike CalendarDate, shifts here never look at the calendar: a day is always
// 86,400 seconds, so a shift across a change of daylight-saving time moves the wall-clock time.
// Calendar fields are read in the system time zone and the default locale's calendar.
//
// Operations that look at the present take `now` as their last argument; it defaults to the
// current time.
namespace DateUtilities {

inline constexpr qint64 Minute = 60;
inline constexpr qint64 Hour = 3600;
inline constexpr qint64 Day = 86400;
inline constexpr qint64 Week = 604800;

// A calendar difference split into units (componentsWithOffsetFromDate()). weekday and
// weekdayOrdinal name no length of time and stay 0 in a difference.
struct DateComponents
{
    qint64 year = 0;
    qint64 month = 0;
    qint64 week = 0;
    qint64 day = 0;
    qint64 hour = 0;
    qint64 minute = 0;
    qint64 second = 0;
    qint64 weekday = 0;
    qint64 weekdayOrdinal = 0;
    bool operator==(const DateComponents &) const = default;
};

QDateTime dateWithDaysFromNow(qint64 days, const QDateTime &now = QDateTime::currentDateTime());
QDateTime dateWithDaysBeforeNow(qint64 days, const QDateTime &now = QDateTime::currentDateTime());
QDateTime dateTomorrow(const QDateTime &now = QDateTime::currentDateTime());
QDateTime dateYesterday(const QDateTime &now = QDateTime::currentDateTime());
QDateTime dateWithHoursFromNow(qint64 hours, const QDateTime &now = QDateTime::currentDateTime());
QDateTime dateWithHoursBeforeNow(qint64 hours, const QDateTime &now = QDateTime::currentDateTime());
QDateTime dateWithMinutesFromNow(qint64 minutes,
                                 const QDateTime &now = QDateTime::currentDateTime());
QDateTime dateWithMinutesBeforeNow(qint64 minutes,
                                   const QDateTime &now = QDateTime::currentDateTime());

// Same year, month and day.
bool isEqualToDateIgnoringTime(const QDateTime &receiver, const QDateTime &date);
bool isToday(const QDateTime &receiver, const QDateTime &now = QDateTime::currentDateTime());
// Compared with now plus 86,400 s.
bool isTomorrow(const QDateTime &receiver, const QDateTime &now = QDateTime::currentDateTime());
// Compared with now minus 86,400 s.
bool isYesterday(const QDateTime &receiver, const QDateTime &now = QDateTime::currentDateTime());
// Same week number and less than 604,800 whole seconds apart.
bool isSameWeekAsDate(const QDateTime &receiver, const QDateTime &date);
bool isThisWeek(const QDateTime &receiver, const QDateTime &now = QDateTime::currentDateTime());
bool isNextWeek(const QDateTime &receiver, const QDateTime &now = QDateTime::currentDateTime());
bool isLastWeek(const QDateTime &receiver, const QDateTime &now = QDateTime::currentDateTime());
bool isSameMonthAsDate(const QDateTime &receiver, const QDateTime &date);
bool isThisMonth(const QDateTime &receiver, const QDateTime &now = QDateTime::currentDateTime());
bool isSameYearAsDate(const QDateTime &receiver, const QDateTime &date);
bool isThisYear(const QDateTime &receiver, const QDateTime &now = QDateTime::currentDateTime());
bool isNextYear(const QDateTime &receiver, const QDateTime &now = QDateTime::currentDateTime());
bool isLastYear(const QDateTime &receiver, const QDateTime &now = QDateTime::currentDateTime());
bool isEarlierThanDate(const QDateTime &receiver, const QDateTime &date);
bool isLaterThanDate(const QDateTime &receiver, const QDateTime &date);
// Saturday or Sunday.
bool isTypicallyWeekend(const QDateTime &receiver);
bool isTypicallyWorkday(const QDateTime &receiver);

// The receiver plus n × 86,400 s, fraction of the second kept.
QDateTime dateByAddingDays(const QDateTime &receiver, qint64 days);
QDateTime dateBySubtractingDays(const QDateTime &receiver, qint64 days);
QDateTime dateByAddingHours(const QDateTime &receiver, qint64 hours);
QDateTime dateBySubtractingHours(const QDateTime &receiver, qint64 hours);
QDateTime dateByAddingMinutes(const QDateTime &receiver, qint64 minutes);
QDateTime dateBySubtractingMinutes(const QDateTime &receiver, qint64 minutes);
// 00:00:00 of the receiver's day.
QDateTime dateAtStartOfDay(const QDateTime &receiver);
// The calendar difference from `date` to the receiver (positive when the receiver is later):
// whole years, months, weeks and days of the calendar, then hours, minutes and seconds.
DateComponents componentsWithOffsetFromDate(const QDateTime &receiver, const QDateTime &date);

// Differences in whole units, truncated toward zero.
qint64 minutesAfterDate(const QDateTime &receiver, const QDateTime &date);
qint64 minutesBeforeDate(const QDateTime &receiver, const QDateTime &date);
qint64 hoursAfterDate(const QDateTime &receiver, const QDateTime &date);
qint64 hoursBeforeDate(const QDateTime &receiver, const QDateTime &date);
qint64 daysAfterDate(const QDateTime &receiver, const QDateTime &date);
qint64 daysBeforeDate(const QDateTime &receiver, const QDateTime &date);

// The hour nearest to now (the hour of now plus 30 minutes); no receiver plays a part.
qint64 nearestHour(const QDateTime &now = QDateTime::currentDateTime());
qint64 hour(const QDateTime &receiver);
qint64 minute(const QDateTime &receiver);
qint64 seconds(const QDateTime &receiver);
qint64 day(const QDateTime &receiver);
qint64 month(const QDateTime &receiver);
qint64 week(const QDateTime &receiver);
qint64 weekday(const QDateTime &receiver);
// Which occurrence of its weekday in the month the day is: 1 for the first Monday, up to 5.
qint64 nthWeekday(const QDateTime &receiver);
qint64 year(const QDateTime &receiver);

} // namespace DateUtilities
