/*
 * Tests the calendar functions in the time zone of Berlin, mostly around changes of summer time,
 * month ends and week rules. Most cases are rows of operations_data(): an operation name that
 * operationTable() maps to a function, a receiver and the expected instant, both written with
 * their offset. at() parses such strings and iso() writes results in the same form. The functions
 * depend on process-wide state, namely the TZ variable, the default locale and the shared
 * settings. initTestCase() sets the zone once, init() restores the German locale before each test,
 * and the settings test resets what it changed.
 */
#include "foundation/calendardate.h"
#include "foundation/datetesthelpers.h"
#include "platform/settings.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>
#include <functional>
#include <map>

using namespace CalendarDate;

namespace {

// Converts to a fixed offset first, because toString() leaves the offset out for local times.
// Without it the two instants called 02:00 on 25 October 2015 would look the same.
QString iso(const QDateTime &date)
{
    if (!date.isValid())
        return QStringLiteral("invalid");
    return date.toOffsetFromUtc(date.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

// Lets the data rows name an operation by a string, as test columns hold values and not functions.
// invalidDates() runs through the whole table, so an entry added here is also tested with an
// invalid date.
const std::map<QString, std::function<QDateTime(const QDateTime &)>> &operationTable()
{
    static const std::map<QString, std::function<QDateTime(const QDateTime &)>> ops{
        {"dayStart", dayStart},
        {"dayEnd", dayEnd},
        {"yesterdayStart", yesterdayStart},
        {"hourStart", hourStart},
        {"minuteStart", minuteStart},
        {"minuteEnd", minuteEnd},
        {"last5minutes", last5minutes},
        {"next5minutes", next5minutes},
        {"weekStart", weekStart},
        {"weekEnd", weekEnd},
        {"monthStart", monthStart},
        {"monthEnd", monthEnd},
        {"yearStart", yearStart},
        {"yearEnd", yearEnd},
        {"addYears 1",
         [](const QDateTime &d) {
             return dateByAddingYears(d, 1);
         }},
        {"addYears 2",
         [](const QDateTime &d) {
             return dateByAddingYears(d, 2);
         }},
        {"addYears 0",
         [](const QDateTime &d) {
             return dateByAddingYears(d, 0);
         }},
        {"addYears -1",
         [](const QDateTime &d) {
             return dateByAddingYears(d, -1);
         }},
        {"addMonths 1",
         [](const QDateTime &d) {
             return dateByAddingMonths(d, 1);
         }},
        {"addMonths -13",
         [](const QDateTime &d) {
             return dateByAddingMonths(d, -13);
         }},
        {"addSeconds 3600",
         [](const QDateTime &d) {
             return dateByAddingSeconds(d, 3600);
         }},
        {"round 60",
         [](const QDateTime &d) {
             return roundToInterval(d, 60);
         }},
        {"round 3600",
         [](const QDateTime &d) {
             return roundToInterval(d, 3600);
         }},
        {"roundUp 60",
         [](const QDateTime &d) {
             return roundUpToInterval(d, 60);
         }},
        {"roundUp 300",
         [](const QDateTime &d) {
             return roundUpToInterval(d, 300);
         }},
    };
    return ops;
}

} // namespace

class TestCalendarDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void operations_data();
    void operations();
    void reportFilterBounds();
    void invalidDates();
    void dateWithYear_data();
    void dateWithYear();
    void daysSinceDate_data();
    void daysSinceDate();
    void fields();
    void weekOfYearFollowsTheRegion();
    void weekRulesFollowTheLocaleAtOnce();
    void weekStartDay_data();
    void weekStartDay();
    void weekStartDayFromSettings();
    void dayLightFixedDate();
};

void TestCalendarDate::initTestCase()
{
    // Must come before the tests use local time. The comparison below confirms that Qt took the
    // zone over; otherwise the results would depend on the machine.
    qputenv("TZ", "Europe/Berlin");
    QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin"));
}

// Qt Test calls this before each test function and each data row, so a test may switch to the
// American locale without putting it back.
void TestCalendarDate::init()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestCalendarDate::operations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("expected");

    // Builds the row's name from operation and receiver, so a failure shows the input and the same
    // operation can appear many times.
    const auto row = [](const char *op, const char *receiver, const char *expected) {
        QTest::addRow("%s %s", op, receiver) << op << receiver << expected;
    };
    // Days of a change to summer time (29 March 2015) and to winter time (25 October 2015).
    row("dayStart", "2015-03-29T12:00:00.000+02:00", "2015-03-29T00:00:00.000+01:00");
    // The day's end is its last whole second, with the milliseconds at zero. This day has 23
    // hours, so start and end carry different offsets.
    row("dayEnd", "2015-03-29T01:59:59.999+01:00", "2015-03-29T23:59:59.000+02:00");
    row("dayStart", "2015-10-25T02:30:00.000+01:00", "2015-10-25T00:00:00.000+02:00");
    row("dayEnd", "2015-10-25T02:30:00.000+02:00", "2015-10-25T23:59:59.000+01:00");
    row("dayStart", "2015-07-01T23:59:59.999+02:00", "2015-07-01T00:00:00.000+02:00");
    // A UTC receiver is cut in Berlin's day.
    row("dayStart", "2015-06-30T23:30:00.000Z", "2015-07-01T00:00:00.000+02:00");
    // The expected value lies 24 hours before today's midnight, which is not yesterday's midnight
    // after a change of time. 30 March 00:00+02:00 is 22:00 UTC on the 29th; a day earlier is
    // 22:00 UTC on the 28th, or 23:00+01:00. In October the same step lands on 01:00.
    row("yesterdayStart", "2015-03-30T08:00:00.000+02:00", "2015-03-28T23:00:00.000+01:00");
    row("yesterdayStart", "2015-10-26T08:00:00.000+01:00", "2015-10-25T01:00:00.000+02:00");
    // The repeated hour keeps its own offset.
    row("hourStart", "2015-10-25T02:40:10.000+01:00", "2015-10-25T02:00:00.000+01:00");
    row("hourStart", "2015-10-25T02:40:10.000+02:00", "2015-10-25T02:00:00.000+02:00");
    row("minuteStart", "2015-07-01T10:15:59.900+02:00", "2015-07-01T10:15:00.000+02:00");
    // Milliseconds are dropped before rounding up, so 10:15:00.300 counts as being on the minute,
    // while a full second past it leads to 10:16:00.
    row("minuteEnd", "2015-07-01T10:15:00.300+02:00", "2015-07-01T10:15:00.000+02:00");
    row("minuteEnd", "2015-07-01T10:15:01.000+02:00", "2015-07-01T10:16:00.000+02:00");
    row("minuteEnd", "2015-07-01T23:59:30.000+02:00", "2015-07-02T00:00:00.000+02:00");
    // The minute is rounded down to a multiple of five, 59 to 55, and the seconds are cleared.
    row("last5minutes", "2015-07-01T10:59:59.000+02:00", "2015-07-01T10:55:00.000+02:00");
    row("next5minutes", "2015-07-01T10:57:30.000+02:00", "2015-07-01T11:00:00.000+02:00");
    // Only the minute decides: 55 is already a multiple of five, so the 40 seconds do not push the
    // result to 11:00, whereas 57 goes up to 60.
    row("next5minutes", "2015-07-01T10:55:40.000+02:00", "2015-07-01T10:55:00.000+02:00");
    // Minute 58 becomes 60, which has to carry into the hour, the day and here the month; the next
    // row carries into the year.
    row("next5minutes", "2015-07-31T23:58:00.000+02:00", "2015-08-01T00:00:00.000+02:00");
    row("next5minutes", "2015-12-31T23:57:00.000+01:00", "2016-01-01T00:00:00.000+01:00");
    // German weeks begin on Monday.
    row("weekStart", "2015-07-15T12:00:00.000+02:00", "2015-07-13T00:00:00.000+02:00");
    row("weekEnd", "2015-07-15T12:00:00.000+02:00", "2015-07-19T23:59:59.000+02:00");
    // The bounds of a week map to themselves, so applying the function twice changes nothing.
    row("weekStart", "2015-07-13T00:00:00.000+02:00", "2015-07-13T00:00:00.000+02:00");
    row("weekEnd", "2015-07-19T23:59:59.000+02:00", "2015-07-19T23:59:59.000+02:00");
    // The week's last day is the day of the change, so the end has the summer offset although the
    // receiver has the winter one.
    row("weekEnd", "2015-03-25T12:00:00.000+01:00", "2015-03-29T23:59:59.000+02:00");
    // 1 November 2015 is a Sunday and thus the last day of a week that began in October.
    row("weekStart", "2015-11-01T12:00:00.000+01:00", "2015-10-26T00:00:00.000+01:00");
    row("weekEnd", "2015-10-20T12:00:00.000+02:00", "2015-10-25T23:59:59.000+01:00");
    row("monthStart", "2015-03-31T12:00:00.000+02:00", "2015-03-01T00:00:00.000+01:00");
    row("monthEnd", "2016-02-01T00:00:00.000+01:00", "2016-02-29T23:59:59.000+01:00");
    // The result may lie before the receiver, because the end of the month is a whole second too.
    row("monthEnd", "2016-02-29T23:59:59.999+01:00", "2016-02-29T23:59:59.000+01:00");
    row("monthEnd", "2015-10-02T12:00:00.000+02:00", "2015-10-31T23:59:59.000+01:00");
    row("monthEnd", "2015-12-31T12:00:00.000+01:00", "2015-12-31T23:59:59.000+01:00");
    row("yearStart", "2015-07-01T12:00:00.000+02:00", "2015-01-01T00:00:00.000+01:00");
    row("yearEnd", "2015-07-01T12:00:00.000+02:00", "2015-12-31T23:59:59.000+01:00");
    // Calendar addition: the day is pinned to a shorter month, the wall time is kept.
    row("addYears 1", "2016-02-29T10:00:00.700+01:00", "2017-02-28T10:00:00.000+01:00");
    row("addYears 2", "2016-02-29T10:00:00.700+01:00", "2018-02-28T09:59:59.000+01:00");
    // Adding nothing is not a plain copy: the 700 milliseconds are dropped.
    row("addYears 0", "2016-02-29T10:00:00.700+01:00", "2016-02-29T10:00:00.000+01:00");
    row("addYears -1", "2016-07-01T10:00:00.000+02:00", "2015-07-01T10:00:00.000+02:00");
    row("addMonths 1", "2016-01-31T10:00:00.000+01:00", "2016-02-29T10:00:00.000+01:00");
    row("addMonths 1", "2015-03-15T10:00:00.000+01:00", "2015-04-15T10:00:00.000+02:00");
    row("addMonths 1", "2015-02-28T02:30:00.000+01:00", "2015-03-28T02:30:00.000+01:00");
    // 29 March 02:30 does not exist: the wall time moves forward by the change.
    row("addYears 1", "2014-03-29T02:30:00.000+01:00", "2015-03-29T03:30:00.000+02:00");
    // Thirteen months back is February 2015. The 31st is pinned to the 28th, and 10:00 stays 10:00
    // although the offset changes.
    row("addMonths -13", "2016-03-31T10:00:00.000+02:00", "2015-02-28T10:00:00.000+01:00");
    // Seconds are absolute time: 01:30+01:00 is 00:30 UTC, an hour later is 01:30 UTC, and that is
    // 03:30 on the summer clock. The milliseconds are dropped here as well.
    row("addSeconds 3600", "2015-03-29T01:30:00.400+01:00", "2015-03-29T03:30:00.000+02:00");
    // Rounding counts from 2001-01-01 00:00:00 UTC.
    row("round 60", "2015-07-01T10:00:29.999+02:00", "2015-07-01T10:00:00.000+02:00");
    // Exactly half an interval rounds up, as the next row shows with half an hour; one millisecond
    // less rounds down.
    row("round 60", "2015-07-01T10:00:30.000+02:00", "2015-07-01T10:01:00.000+02:00");
    row("round 3600", "2015-07-01T10:30:00.000+02:00", "2015-07-01T11:00:00.000+02:00");
    // These rows expect the multiple at or after the receiver plus a sixtieth of the interval: one
    // second for 60, five seconds for 300.
    row("roundUp 60", "2015-07-01T10:00:30.000+02:00", "2015-07-01T10:01:01.000+02:00");
    row("roundUp 60", "2015-07-01T10:01:00.000+02:00", "2015-07-01T10:01:01.000+02:00");
    row("roundUp 300", "2015-07-01T10:02:00.000+02:00", "2015-07-01T10:05:05.000+02:00");
}

void TestCalendarDate::operations()
{
    QFETCH(QString, operation);
    QFETCH(QString, receiver);
    QFETCH(QString, expected);
    const QDateTime result = ::operationTable().at(operation)(at(receiver));
    QCOMPARE(iso(result), expected);
    // iso() hides how a date is stored, so this is checked separately. The receivers carry a fixed
    // offset or UTC, and the result must still be in local time.
    QCOMPARE(result.timeSpec(), Qt::LocalTime);
}

// The custom reports select entries with dayStart(begin) <= date <= dayEnd(end).
void TestCalendarDate::reportFilterBounds()
{
    const QDateTime chosen = at("2015-03-29T14:00:00.000+02:00");
    QCOMPARE(dayStart(chosen), at("2015-03-29T00:00:00.000+01:00"));
    QVERIFY(at("2015-03-29T23:59:59.000+02:00") <= dayEnd(chosen));
    // The upper bound is a whole second, so a date within the day's last second but after its
    // start falls outside the filter.
    QVERIFY(at("2015-03-29T23:59:59.500+02:00") > dayEnd(chosen));
    QVERIFY(at("2015-03-28T23:59:59.999+01:00") < dayStart(chosen));
}

void TestCalendarDate::invalidDates()
{
    // A default QDateTime is invalid. Functions returning a date must pass that on; those
    // returning a number give 0, which for dayOfWeek() lies outside its range of 1 to 7.
    const QDateTime none;
    for (const auto &[name, op] : ::operationTable())
        QVERIFY2(!op(none).isValid(), qPrintable(name));
    QCOMPARE(dayOfWeek(none), 0);
    QCOMPARE(milliseconds(none), 0);
    // The namespace has to be written out where a test slot has the same name, because inside the
    // class the member hides the function. dayOfWeek() has no such slot.
    QCOMPARE(CalendarDate::daysSinceDate(none, at("2015-01-01T00:00:00Z")), 0);
    QVERIFY(!CalendarDate::dayLightFixedDate(none, at("2015-01-01T00:00:00Z")).isValid());
    const QDateTime date = at("2015-07-01T10:00:30.000+02:00");
    // A zero interval leaves the date unchanged, milliseconds included.
    QCOMPARE(roundToInterval(date, 0), date);
}

void TestCalendarDate::dateWithYear_data()
{
    // The list's length selects the overload: two values for year and month, six for a full date
    // and time.
    QTest::addColumn<QList<qint64>>("fields");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first of month") << QList<qint64>{2015, 3} << "2015-03-01T00:00:00.000+01:00";
    // Fields outside their range carry over instead of failing. Month 13 is January of the next
    // year and month 0 December of the one before; the rows below do the same for day 32, hour 24
    // and minute 60.
    QTest::newRow("month 13") << QList<qint64>{2015, 13} << "2016-01-01T00:00:00.000+01:00";
    QTest::newRow("month 0") << QList<qint64>{2015, 0} << "2014-12-01T00:00:00.000+01:00";
    QTest::newRow("six fields") << QList<qint64>{2015, 7, 15, 10, 20, 30}
                                << "2015-07-15T10:20:30.000+02:00";
    QTest::newRow("day 32 of January")
        << QList<qint64>{2015, 1, 32, 0, 0, 0} << "2015-02-01T00:00:00.000+01:00";
    QTest::newRow("hour 24") << QList<qint64>{2015, 12, 31, 24, 0, 0}
                             << "2016-01-01T00:00:00.000+01:00";
    QTest::newRow("minute 60") << QList<qint64>{2015, 7, 1, 10, 60, 0}
                               << "2015-07-01T11:00:00.000+02:00";
    // The clock jumps from 02:00 to 03:00 that day, so 02:30 does not exist and moves on by the
    // hour skipped.
    QTest::newRow("skipped by summer time")
        << QList<qint64>{2015, 3, 29, 2, 30, 0} << "2015-03-29T03:30:00.000+02:00";
}

void TestCalendarDate::dateWithYear()
{
    QFETCH(QList<qint64>, fields);
    QFETCH(QString, expected);
    // Any length other than two reads six elements, so a row must hold exactly two or six.
    const QDateTime result = fields.size() == 2
                                 ? CalendarDate::dateWithYear(fields[0], fields[1])
                                 : CalendarDate::dateWithYear(fields[0], fields[1], fields[2],
                                                              fields[3], fields[4], fields[5]);
    QCOMPARE(iso(result), expected);
}

void TestCalendarDate::daysSinceDate_data()
{
    // The count runs from the second date to the receiver, so a receiver that lies earlier gives a
    // negative number.
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("date");
    QTest::addColumn<qint64>("days");

    QTest::newRow("23:59 apart") << "2015-01-02T09:59:00+01:00"
                                 << "2015-01-01T10:00:00+01:00" << qint64(0);
    QTest::newRow("one day") << "2015-01-02T10:00:00+01:00"
                             << "2015-01-01T10:00:00+01:00" << qint64(1);
    QTest::newRow("back") << "2015-01-01T10:00:00+01:00"
                          << "2015-01-03T10:00:00+01:00" << qint64(-2);
    // One day, 23 hours, 59 minutes and 59 seconds back counts as -1: incomplete days are cut off
    // towards zero, not rounded down to -2.
    QTest::newRow("back less than two days") << "2015-01-01T10:00:01+01:00"
                                             << "2015-01-03T10:00:00+01:00" << qint64(-1);
    // 23 hours of absolute time, but one calendar day.
    QTest::newRow("over summer time") << "2015-03-29T12:00:00+02:00"
                                      << "2015-03-28T12:00:00+01:00" << qint64(1);
    // 24 hours and 59 minutes pass in absolute time, but by the clock it is a minute short of one
    // calendar day.
    QTest::newRow("over winter time") << "2015-10-25T11:59:00+01:00"
                                      << "2015-10-24T12:00:00+02:00" << qint64(0);
    // The span contains 29 February 2016, hence one day more than 365.
    QTest::newRow("a year") << "2016-03-01T00:00:00+01:00"
                            << "2015-03-01T00:00:00+01:00" << qint64(366);
}

void TestCalendarDate::daysSinceDate()
{
    QFETCH(QString, receiver);
    QFETCH(QString, date);
    QFETCH(qint64, days);
    QCOMPARE(CalendarDate::daysSinceDate(at(receiver), at(date)), days);
}

void TestCalendarDate::fields()
{
    // Still Sunday the 19th in UTC, so the hour, day and weekday expected below hold only if the
    // fields are read in local time.
    const QDateTime date = at("2015-07-19T23:45:30.250Z"); // Monday 01:45:30 in Berlin
    QCOMPARE(secondOfMinute(date), 30);
    QCOMPARE(minuteOfHour(date), 45);
    QCOMPARE(hourOfDay(date), 1);
    QCOMPARE(dayOfMonth(date), 20);
    QCOMPARE(monthOfYear(date), 7);
    QCOMPARE(yearOfCommonEra(date), 2015);
    // Weekdays count from Sunday as 1 to Saturday as 7, whatever day the locale's week begins on.
    QCOMPARE(dayOfWeek(date), 2);
    QCOMPARE(dayOfWeek(at("2015-07-19T12:00:00+02:00")), 1);
    QCOMPARE(dayOfWeek(at("2015-07-18T12:00:00+02:00")), 7);
    QCOMPARE(weekOfYear(date), 30);
    QCOMPARE(milliseconds(date), Q_INT64_C(1437349530250));
    // Counted from 1970 in UTC, so half a second before it is negative and not cut to zero.
    QCOMPARE(milliseconds(at("1969-12-31T23:59:59.500Z")), Q_INT64_C(-500));
}

void TestCalendarDate::weekOfYearFollowsTheRegion()
{
    // Germany counts ISO weeks: compare with Qt's ISO week numbers over several years.
    for (QDate day(2014, 12, 1); day < QDate(2021, 2, 1); day = day.addDays(1)) {
        // Noon occurs once on every day in Berlin, so changes of time cannot disturb the
        // comparison. The range includes 2015 and 2020, which have 53 ISO weeks.
        const QDateTime noon(day, QTime(12, 0));
        if (weekOfYear(noon) != day.weekNumber())
            QFAIL(qPrintable(day.toString(Qt::ISODate)));
    }

    // The United States count the week holding 1 January as the first, from Sunday.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(weekOfYear(at("2016-01-01T12:00:00+01:00")), 1); // Friday
    QCOMPARE(weekOfYear(at("2016-01-03T12:00:00+01:00")), 2); // Sunday
    // This Saturday closes week 53, because 1 January 2017 is a Sunday and opens week 1.
    QCOMPARE(weekOfYear(at("2016-12-31T12:00:00+01:00")), 53);
    QCOMPARE(weekOfYear(at("2017-12-31T12:00:00+01:00")), 1); // Sunday of 2018's first week
    // A first weekday of 1 is Sunday, and a minimum of 1 lets a single day in January make a week
    // the first one.
    QCOMPARE(currentCalendar().firstWeekday, 1);
    QCOMPARE(currentCalendar().minimumDaysInFirstWeek, 1);
}

void TestCalendarDate::weekRulesFollowTheLocaleAtOnce()
{
    const QDateTime wednesday = at("2015-07-15T12:00:00+02:00");
    QCOMPARE(iso(weekStart(wednesday)), "2015-07-13T00:00:00.000+02:00");
    // Switching the locale between two calls with the same date shows that the week rules are not
    // kept from the first call. The week then runs from Sunday the 12th to Saturday the 18th.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(iso(weekStart(wednesday)), "2015-07-12T00:00:00.000+02:00");
    QCOMPARE(iso(weekEnd(wednesday)), "2015-07-18T23:59:59.000+02:00");
}

void TestCalendarDate::weekStartDay_data()
{
    // A name the function knows gives the same day in both locales. Anything else falls back to
    // the locale's first weekday, 2 for Germany and 1 for the United States.
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<int>("german");
    QTest::addColumn<int>("american");

    QTest::newRow("sunday") << QVariant(QStringLiteral("sunday")) << 1 << 1;
    QTest::newRow("wednesday") << QVariant(QStringLiteral("wednesday")) << 4 << 4;
    // Stored names are matched exactly as spelled: this one gives 3, while "tuesday" below is
    // unknown and falls back.
    QTest::newRow("thuesday") << QVariant(QStringLiteral("thuesday")) << 3 << 3;
    QTest::newRow("saturday") << QVariant(QStringLiteral("saturday")) << 7 << 7;
    QTest::newRow("nothing stored") << QVariant() << 2 << 1;
    QTest::newRow("unknown name") << QVariant(QStringLiteral("tuesday")) << 2 << 1;
    // The German 2 would also fit a recognised Monday; it is the American 1 that shows the
    // fallback.
    QTest::newRow("wrong case") << QVariant(QStringLiteral("Monday")) << 2 << 1;
}

void TestCalendarDate::weekStartDay()
{
    QFETCH(QVariant, setting);
    QFETCH(int, german);
    QFETCH(int, american);
    QCOMPARE(CalendarDate::weekStartDay(setting), german);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(CalendarDate::weekStartDay(setting), american);
}

void TestCalendarDate::weekStartDayFromSettings()
{
    QTemporaryDir dir;
    // A file in the new directory holds no stored value yet, so the first answer below is the
    // German default.
    Settings::resetShared(dir.filePath(QStringLiteral("Kolvar.conf")));
    // Reads the setting anew on each call, so the second comparison sees the value stored in
    // between.
    const auto fromSettings = [] {
        return CalendarDate::weekStartDay(Settings::shared().valueForKey(WeekStartKey));
    };
    QCOMPARE(fromSettings(), 2);
    Settings::shared().setString(WeekStartKey, QStringLiteral("friday"));
    QCOMPARE(fromSettings(), 6);
    // weekStart() keeps to the calendar's own week.
    QCOMPARE(iso(weekStart(at("2015-07-15T12:00:00+02:00"))), "2015-07-13T00:00:00.000+02:00");
    // Done while the directory still exists, as it is deleted with its contents at the end of this
    // function.
    Settings::resetShared();
}

void TestCalendarDate::dayLightFixedDate()
{
    const QDateTime winter = at("2015-01-10T12:00:00+01:00");
    const QDateTime summer = at("2015-07-10T12:00:00+02:00");
    // The result is the second date shifted by its offset minus the first date's offset. From
    // +01:00 to +02:00 that adds 3600 seconds, the reverse takes them away, and equal offsets
    // leave the date as it is.
    QCOMPARE(CalendarDate::dayLightFixedDate(winter, summer), summer.addSecs(3600));
    QCOMPARE(CalendarDate::dayLightFixedDate(summer, winter), winter.addSecs(-3600));
    QCOMPARE(CalendarDate::dayLightFixedDate(winter, at("2015-02-10T12:00:00+01:00")),
             at("2015-02-10T12:00:00+01:00"));
}

QTEST_GUILESS_MAIN(TestCalendarDate)
#include "tst_calendardate.moc"
