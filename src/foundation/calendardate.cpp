#include "foundation/calendardate.h"

#include "foundation/localtime.h"

#include <QTimeZone>
#include <cmath>
#include <optional>

namespace CalendarDate {
namespace {

// 2001-01-01 00:00:00 UTC, the origin of the stored dates, in seconds since the Unix epoch.
constexpr qint64 ReferenceDate = 978307200;

// Regions whose first week of the year needs four days in that year (ISO 8601 style); elsewhere
// the week that holds 1 January is the first.
constexpr const char *FourDayFirstWeekRegions[] = {
    "AD", "AN", "AT", "AX", "BE", "BG", "CH", "CZ", "DE", "DK", "EE", "ES", "FI", "FJ", "FO",
    "FR", "GB", "GF", "GG", "GI", "GP", "GR", "HU", "IE", "IM", "IS", "IT", "JE", "LI", "LT",
    "LU", "MC", "MQ", "NL", "NO", "PL", "PT", "RE", "RU", "SE", "SJ", "SK", "SM", "VA"};

struct Fields
{
    qint64 year = 0;
    qint64 month = 0;
    qint64 day = 0;
    qint64 hour = 0;
    qint64 minute = 0;
    qint64 second = 0;
};

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

int weekdayOf(QDate date)
{
    return date.dayOfWeek() % 7 + 1; // Qt counts Monday 1 … Sunday 7
}

Fields fieldsOf(const QDateTime &local)
{
    const QDate date = local.date();
    const QTime time = local.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

// Builds a date from fields, carrying fields beyond their range into the next larger unit.
QDateTime build(const Fields &f, std::optional<int> preferredOffset = {})
{
    const qint64 months = f.year * 12 + (f.month - 1);
    const qint64 year = floorDiv(months, 12);
    if (year < std::numeric_limits<int>::min() || year > std::numeric_limits<int>::max())
        return {};
    QDate date(int(year), int(floorMod(months, 12)) + 1, 1);
    if (!date.isValid())
        return {};
    const qint64 seconds = f.hour * 3600 + f.minute * 60 + f.second;
    date = date.addDays(f.day - 1 + floorDiv(seconds, 86400));
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(floorMod(seconds, 86400) * 1000));
    return LocalTime::dateTime(date, time, preferredOffset);
}

// The receiver with some fields replaced, built back into a date on a whole second.
template<typename Change> QDateTime withFields(const QDateTime &receiver, Change change)
{
    if (!receiver.isValid())
        return {};
    const QDateTime local = receiver.toLocalTime();
    Fields f = fieldsOf(local);
    change(f);
    return build(f, local.offsetFromUtc());
}

QDateTime fromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return {};
    return QDateTime::fromMSecsSinceEpoch(std::llround((seconds + ReferenceDate) * 1000.0),
                                          Qt::LocalTime);
}

double referenceSeconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0 - double(ReferenceDate);
}

QDate weekOneStart(int year, const Calendar &calendar)
{
    const QDate first(year, 1, 1);
    const int daysIntoWeek = (weekdayOf(first) - calendar.firstWeekday + 7) % 7;
    const QDate start = first.addDays(-daysIntoWeek);
    return 7 - daysIntoWeek >= calendar.minimumDaysInFirstWeek ? start : start.addDays(7);
}

} // namespace

Calendar currentCalendar()
{
    Calendar calendar;
    calendar.locale = QLocale();
    calendar.firstWeekday = int(calendar.locale.firstDayOfWeek()) % 7 + 1;
    const QString region = QLocale::territoryToCode(calendar.locale.territory());
    calendar.minimumDaysInFirstWeek = 1;
    for (const char *code : FourDayFirstWeekRegions) {
        if (region == QLatin1String(code))
            calendar.minimumDaysInFirstWeek = 4;
    }
    return calendar;
}

QDateTime dateWithYear(qint64 year, qint64 month)
{
    return build({year, month, 1, 0, 0, 0});
}

QDateTime dateWithYear(qint64 year, qint64 month, quint64 day, quint64 hour, quint64 minute,
                       quint64 second)
{
    return build({year, month, qint64(day), qint64(hour), qint64(minute), qint64(second)});
}

qint64 daysSinceDate(const QDateTime &receiver, const QDateTime &date)
{
    if (!receiver.isValid() || !date.isValid())
        return 0;
    const QDateTime from = date.toLocalTime();
    const QDateTime to = receiver.toLocalTime();
    qint64 days = from.date().daysTo(to.date());
    const QDateTime candidate = LocalTime::addDays(from, days);
    if (days > 0 && candidate > to)
        --days;
    else if (days < 0 && candidate < to)
        ++days;
    return days;
}

QDateTime dateByAddingYears(const QDateTime &receiver, qint64 n)
{
    QDateTime result = LocalTime::addMonths(withFields(receiver, [](Fields &) {}), 12 * n);
    return n > 1 ? result.addSecs(-1) : result;
}

QDateTime dateByAddingMonths(const QDateTime &receiver, qint64 n)
{
    return LocalTime::addMonths(withFields(receiver, [](Fields &) {}), n);
}

QDateTime dateByAddingSeconds(const QDateTime &receiver, qint64 n)
{
    return withFields(receiver, [](Fields &) {}).addSecs(n);
}

int secondOfMinute(const QDateTime &receiver)
{
    return receiver.isValid() ? receiver.toLocalTime().time().second() : 0;
}

int minuteOfHour(const QDateTime &receiver)
{
    return receiver.isValid() ? receiver.toLocalTime().time().minute() : 0;
}

int hourOfDay(const QDateTime &receiver)
{
    return receiver.isValid() ? receiver.toLocalTime().time().hour() : 0;
}

qint64 milliseconds(const QDateTime &receiver)
{
    return receiver.isValid() ? receiver.toMSecsSinceEpoch() : 0;
}

int weekOfYear(const QDateTime &receiver)
{
    if (!receiver.isValid())
        return 0;
    const Calendar calendar = currentCalendar();
    const QDate date = receiver.toLocalTime().date();
    if (date >= weekOneStart(date.year() + 1, calendar))
        return 1;
    QDate start = weekOneStart(date.year(), calendar);
    if (date < start)
        start = weekOneStart(date.year() - 1, calendar);
    return int(start.daysTo(date) / 7) + 1;
}

int yearOfCommonEra(const QDateTime &receiver)
{
    return receiver.isValid() ? receiver.toLocalTime().date().year() : 0;
}

int monthOfYear(const QDateTime &receiver)
{
    return receiver.isValid() ? receiver.toLocalTime().date().month() : 0;
}

int dayOfMonth(const QDateTime &receiver)
{
    return receiver.isValid() ? receiver.toLocalTime().date().day() : 0;
}

int dayOfWeek(const QDateTime &receiver)
{
    return receiver.isValid() ? weekdayOf(receiver.toLocalTime().date()) : 0;
}

QDateTime dayStart(const QDateTime &receiver)
{
    return withFields(receiver, [](Fields &f) { f.hour = f.minute = f.second = 0; });
}

QDateTime dayEnd(const QDateTime &receiver)
{
    return withFields(receiver, [](Fields &f) {
        f.hour = 23;
        f.minute = 59;
        f.second = 59;
    });
}

QDateTime yesterdayStart(const QDateTime &receiver)
{
    return dayStart(receiver).addSecs(-86400);
}

QDateTime hourStart(const QDateTime &receiver)
{
    return withFields(receiver, [](Fields &f) { f.minute = f.second = 0; });
}

QDateTime minuteStart(const QDateTime &receiver)
{
    return withFields(receiver, [](Fields &f) { f.second = 0; });
}

QDateTime minuteEnd(const QDateTime &receiver)
{
    return withFields(receiver, [](Fields &f) {
        if (f.second > 0)
            ++f.minute;
        f.second = 0;
    });
}

QDateTime last5minutes(const QDateTime &receiver)
{
    return withFields(receiver, [](Fields &f) {
        f.minute = f.minute / 5 * 5;
        f.second = 0;
    });
}

QDateTime next5minutes(const QDateTime &receiver)
{
    return withFields(receiver, [](Fields &f) {
        if (f.minute % 5 != 0) {
            f.minute = (f.minute / 5 + 1) * 5;
            if (f.minute > 59) {
                f.minute = 0;
                ++f.hour;
            }
            if (f.hour > 23) {
                f.hour = 0;
                ++f.day; // past the month's end it carries into the next month
            }
        }
        f.second = 0;
    });
}

int weekStartDay(const QVariant &weekStartSetting)
{
    // "thuesday" is how the setting has always been spelt.
    static const QStringList names{QStringLiteral("sunday"),   QStringLiteral("monday"),
                                   QStringLiteral("thuesday"), QStringLiteral("wednesday"),
                                   QStringLiteral("thursday"), QStringLiteral("friday"),
                                   QStringLiteral("saturday")};
    if (weekStartSetting.isValid() && !weekStartSetting.isNull()) {
        const qsizetype index = names.indexOf(weekStartSetting.toString());
        if (index >= 0)
            return int(index) + 1;
    }
    return currentCalendar().firstWeekday;
}

QDateTime weekStart(const QDateTime &receiver)
{
    if (!receiver.isValid())
        return {};
    const QDate date = receiver.toLocalTime().date();
    const int daysIntoWeek = (weekdayOf(date) - currentCalendar().firstWeekday + 7) % 7;
    return LocalTime::dateTime(date.addDays(-daysIntoWeek), QTime(0, 0));
}

QDateTime weekEnd(const QDateTime &receiver)
{
    return LocalTime::addDays(weekStart(receiver), 7).addSecs(-1);
}

QDateTime monthStart(const QDateTime &receiver)
{
    const QDateTime start = dayStart(receiver);
    return LocalTime::addDays(start, -(qint64(dayOfMonth(start)) - 1));
}

QDateTime monthEnd(const QDateTime &receiver)
{
    return dayEnd(LocalTime::addDays(LocalTime::addMonths(monthStart(receiver), 1), -1));
}

QDateTime yearStart(const QDateTime &receiver)
{
    return withFields(receiver, [](Fields &f) {
        f.month = f.day = 1;
        f.hour = f.minute = f.second = 0;
    });
}

QDateTime yearEnd(const QDateTime &receiver)
{
    return withFields(receiver, [](Fields &f) {
        f.month = 12;
        f.day = 31;
        f.hour = 23;
        f.minute = 59;
        f.second = 59;
    });
}

QDateTime dayLightFixedDate(const QDateTime &receiver, const QDateTime &date)
{
    if (!receiver.isValid() || !date.isValid())
        return {};
    const QTimeZone zone = QTimeZone::systemTimeZone();
    return date.addSecs(zone.daylightTimeOffset(date) - zone.daylightTimeOffset(receiver));
}

QDateTime roundToInterval(const QDateTime &receiver, double interval)
{
    if (!receiver.isValid() || interval == 0 || !std::isfinite(interval))
        return receiver;
    return fromReferenceSeconds(std::round(referenceSeconds(receiver) / interval) * interval);
}

QDateTime roundUpToInterval(const QDateTime &receiver, double interval)
{
    if (!receiver.isValid() || interval == 0 || !std::isfinite(interval))
        return receiver;
    return fromReferenceSeconds(std::ceil(referenceSeconds(receiver) / interval) * interval +
                                interval / 60);
}

} // namespace CalendarDate
