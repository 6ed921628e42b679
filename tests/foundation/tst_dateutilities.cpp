/*
 * Checks the shifts, calendar comparisons and field readers of DateUtilities against fixed
 * instants in the Berlin time zone. Two ideas of a day meet here: shifts and differences count
 * seconds, 86,400 to a day, while the component offsets and the same-month and same-year checks
 * follow the local calendar. Many rows sit on a clock change because that is where the two
 * disagree. initTestCase fixes zone and locale before the other slots run, and the _data slots
 * hand rows of date text to the slot of the same name, which turns them into dates with at().
 */
#include "foundation/dateutilities.h"
#include "foundation/datetesthelpers.h"

#include <QTimeZone>
#include <QtTest>

using namespace DateUtilities;

class TestDateUtilities : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void shiftsIgnoreTheCalendar();
    void relativeToNow_data();
    void relativeToNow();
    void isSameWeekAsDate_data();
    void isSameWeekAsDate();
    void monthsAndYears();
    void weekends();
    void differences_data();
    void differences();
    void fieldsAndNearestHour();
    void componentsWithOffsetFromDate_data();
    void componentsWithOffsetFromDate();
};

void TestDateUtilities::initTestCase()
{
    // The zone has to be set before the first local-time conversion, because the expected +01:00
    // and +02:00 offsets follow Berlin's clock changes. If the check below fails, Qt Test skips
    // the remaining slots.
    qputenv("TZ", "Europe/Berlin");
    QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin"));
    // In the German locale the week starts on Monday; each QLocale() created after this picks up
    // that default.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestDateUtilities::shiftsIgnoreTheCalendar()
{
    // A day is 86,400 seconds: over the change to summer time the wall clock moves on by an hour.
    const QDateTime saturday = at("2015-03-28T12:00:00.000+01:00");
    QCOMPARE(dateByAddingDays(saturday, 1), at("2015-03-29T13:00:00.000+02:00"));
    // Comparing two QDateTime values compares instants, so a result in UTC would pass the check
    // above. This one makes sure that a local date stays local.
    QCOMPARE(dateByAddingDays(saturday, 1).timeSpec(), saturday.timeSpec());

    // A shift that went through whole seconds would lose the 750 ms.
    const QDateTime withFraction = at("2015-07-01T10:00:00.750+02:00");
    QCOMPARE(dateByAddingDays(withFraction, 0), withFraction);
    QCOMPARE(dateByAddingDays(withFraction, 0).time().msec(), 750);
    QCOMPARE(dateBySubtractingDays(withFraction, 2), dateByAddingDays(withFraction, -2));

    // The depreciation end date: (years - 1) × 365 days of exactly 86,400 s.
    const QDateTime bought = at("2015-02-01T00:00:00.000+01:00");
    const qint64 years = 5;
    // 4 × 365 is 1,460 days, but 1 February 2015 to 1 February 2019 is 1,461, so the end falls one
    // day short of the anniversary.
    const QDateTime end = dateByAddingDays(bought, (years - 1) * 365);
    QCOMPARE(bought.secsTo(end), (years - 1) * 31'536'000);
    QCOMPARE(end, at("2019-01-31T00:00:00.000+01:00")); // 2016 is a leap year

    QCOMPARE(dateByAddingHours(saturday, 25), at("2015-03-29T14:00:00.000+02:00"));
    QCOMPARE(dateBySubtractingHours(saturday, 1), at("2015-03-28T11:00:00.000+01:00"));
    QCOMPARE(dateByAddingMinutes(saturday, 90), at("2015-03-28T13:30:00.000+01:00"));
    QCOMPARE(dateBySubtractingMinutes(saturday, 90), at("2015-03-28T10:30:00.000+01:00"));
    // This function does follow the calendar: midnight on the 29th came before the clock change,
    // so it has the old offset and lies 17 elapsed hours before 18:00, not 18.
    QCOMPARE(dateAtStartOfDay(at("2015-03-29T18:00:00+02:00")), at("2015-03-29T00:00:00+01:00"));
    // An invalid date stays invalid instead of becoming a real one.
    QVERIFY(!dateByAddingDays(QDateTime(), 1).isValid());

    // Passing now as an argument makes these results repeatable, and noon before the clock change
    // shows that tomorrow is also a shift of 86,400 s: it lands on 13:00.
    const QDateTime now = at("2015-03-28T12:00:00.000+01:00");
    QCOMPARE(dateWithDaysFromNow(1, now), at("2015-03-29T13:00:00.000+02:00"));
    QCOMPARE(dateWithDaysBeforeNow(1, now), at("2015-03-27T12:00:00.000+01:00"));
    QCOMPARE(dateTomorrow(now), dateWithDaysFromNow(1, now));
    QCOMPARE(dateYesterday(now), dateWithDaysBeforeNow(1, now));
    QCOMPARE(dateWithHoursFromNow(2, now), at("2015-03-28T14:00:00.000+01:00"));
    QCOMPARE(dateWithHoursBeforeNow(2, now), at("2015-03-28T10:00:00.000+01:00"));
    QCOMPARE(dateWithMinutesFromNow(5, now), at("2015-03-28T12:05:00.000+01:00"));
    QCOMPARE(dateWithMinutesBeforeNow(5, now), at("2015-03-28T11:55:00.000+01:00"));
    // Without the second argument the current time is used. The minute of slack covers the time
    // that passes between the two clock readings.
    QVERIFY(qAbs(dateWithMinutesFromNow(0).msecsTo(QDateTime::currentDateTime())) < 60'000);
}

void TestDateUtilities::relativeToNow_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("today");
    QTest::addColumn<bool>("yesterday");
    QTest::addColumn<bool>("tomorrow");

    // The calendar day decides, not the distance: here the date lies 15 hours back and is still
    // today.
    QTest::newRow("start of today") << "2015-07-01T15:00:00+02:00"
                                    << "2015-07-01T00:00:00+02:00" << true << false << false;
    QTest::newRow("end of today") << "2015-07-01T00:00:00+02:00"
                                  << "2015-07-01T23:59:59+02:00" << true << false << false;
    // Only 31 minutes separate the two, but midnight lies between them.
    QTest::newRow("late yesterday") << "2015-07-01T00:30:00+02:00"
                                    << "2015-06-30T23:59:00+02:00" << false << true << false;
    QTest::newRow("early tomorrow") << "2015-07-01T23:30:00+02:00"
                                    << "2015-07-02T00:10:00+02:00" << false << false << true;
    // 86,400 s before 00:30 on the day after the change to summer time is 23:30 the day before
    // yesterday.
    QTest::newRow("yesterday after summer time")
        << "2015-03-30T00:30:00+02:00"
        << "2015-03-29T12:00:00+02:00" << false << false << false;
    // Now less 86,400 s is 23:30 on the 28th, so the whole 28th counts as yesterday and the 29th,
    // in the row above, as none of the three.
    QTest::newRow("day before yesterday after summer time")
        << "2015-03-30T00:30:00+02:00"
        << "2015-03-28T12:00:00+01:00" << false << true << false;
    // 86,400 s after 23:30 before the change to winter time is 22:30 of the next day.
    QTest::newRow("tomorrow over winter time")
        << "2015-10-24T23:30:00+02:00"
        << "2015-10-25T00:10:00+02:00" << false << false << true;
    // 22:30 UTC is 00:30 on 1 July in Berlin, so the date must be converted to local time before
    // its day is read.
    QTest::newRow("a UTC date on Berlin's day") << "2015-07-01T12:00:00+02:00"
                                                << "2015-06-30T22:30:00Z" << true << false << false;
}

void TestDateUtilities::relativeToNow()
{
    QFETCH(QString, now);
    QFETCH(QString, date);
    QFETCH(bool, today);
    QFETCH(bool, yesterday);
    QFETCH(bool, tomorrow);
    // Every row goes through all three predicates, so it also proves which of them have to say no.
    QCOMPARE(isToday(at(date), at(now)), today);
    QCOMPARE(isYesterday(at(date), at(now)), yesterday);
    QCOMPARE(isTomorrow(at(date), at(now)), tomorrow);
}

void TestDateUtilities::isSameWeekAsDate_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");

    // The rows fit a rule with two conditions: both dates belong to the same Monday-to-Sunday
    // week, and they lie less than 604,800 s apart.
    QTest::newRow("Monday and Sunday") << "2015-07-13T00:00:00+02:00"
                                       << "2015-07-19T23:59:59+02:00" << true;
    QTest::newRow("Sunday and next Monday") << "2015-07-19T23:59:59+02:00"
                                            << "2015-07-20T00:00:00+02:00" << false;
    QTest::newRow("exactly a week apart") << "2015-07-13T10:00:00+02:00"
                                          << "2015-07-20T10:00:00+02:00" << false;
    // The gap is 604,799.9 s. Rounded to whole seconds it would reach the limit of 604,800 and the
    // answer would flip.
    QTest::newRow("less than a second short of a week") << "2015-07-13T00:00:00.000+02:00"
                                                        << "2015-07-19T23:59:59.900+02:00" << true;
    // The week with the change to winter time is an hour longer than 604,800 s.
    QTest::newRow("week with winter time") << "2015-10-19T00:00:00+02:00"
                                           << "2015-10-25T23:59:59+01:00" << false;
    QTest::newRow("same week number a year apart") << "2015-07-15T12:00:00+02:00"
                                                   << "2016-07-13T12:00:00+02:00" << false;
    // Thursday 31 December and Sunday 3 January both belong to ISO week 53 of 2015, so comparing
    // calendar years would give the wrong answer.
    QTest::newRow("ISO week across the new year") << "2015-12-31T12:00:00+01:00"
                                                  << "2016-01-03T12:00:00+01:00" << true;
    QTest::newRow("no date") << "2015-07-15T12:00:00+02:00"
                             << "" << false;
}

void TestDateUtilities::isSameWeekAsDate()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    const QDateTime a = at(first);
    // A row without a second date is tested with an invalid QDateTime instead of parsed text.
    const QDateTime b = second.isEmpty() ? QDateTime() : at(second);
    // The namespace is spelled out because the plain name would find this slot itself. Both
    // argument orders are tried, since the answer must not depend on which date comes first.
    QCOMPARE(DateUtilities::isSameWeekAsDate(a, b), same);
    QCOMPARE(DateUtilities::isSameWeekAsDate(b, a), same);
    if (b.isValid()) {
        QCOMPARE(isThisWeek(a, b), same);
        // Moving now one week back makes the week of a the next week, so the answer must equal the
        // direct comparison of a and b. The line below does the same in the other direction.
        QCOMPARE(isNextWeek(b, a.addSecs(-Week)), same);
        QCOMPARE(isLastWeek(b, a.addSecs(Week)), same);
    }
}

void TestDateUtilities::monthsAndYears()
{
    // The same month number in another year is not the same month.
    QVERIFY(!isSameMonthAsDate(at("2015-03-15T12:00:00+01:00"), at("2016-03-15T12:00:00+01:00")));
    // The offsets differ because the clocks change within March; only the local month counts.
    QVERIFY(isSameMonthAsDate(at("2015-03-01T00:00:00+01:00"), at("2015-03-31T23:59:59+02:00")));
    QVERIFY(!isSameMonthAsDate(at("2015-03-31T23:59:59+02:00"), at("2015-04-01T00:00:00+02:00")));
    const QDateTime now = at("2015-07-01T12:00:00+02:00");
    QVERIFY(isThisMonth(at("2015-07-31T23:59:59+02:00"), now));
    QVERIFY(isThisYear(at("2015-01-01T00:00:00+01:00"), now));
    QVERIFY(!isThisYear(at("2014-12-31T23:59:59+01:00"), now));
    QVERIFY(isSameYearAsDate(at("2015-01-01T00:00:00+01:00"), at("2015-12-31T23:59:59+01:00")));
    // Next year means the whole calendar year 2016, up to its last day, although that is almost 18
    // months after now.
    QVERIFY(isNextYear(at("2016-12-31T12:00:00+01:00"), now));
    QVERIFY(!isNextYear(at("2017-01-01T12:00:00+01:00"), now));
    QVERIFY(isLastYear(at("2014-01-01T00:00:00+01:00"), now));
    QVERIFY(!isLastYear(at("2015-01-01T00:00:00+01:00"), now));

    // Both comparisons are strict: equal instants are neither earlier nor later, and one
    // millisecond is enough to tell them apart.
    QVERIFY(!isEarlierThanDate(now, now));
    QVERIFY(!isLaterThanDate(now, now));
    QVERIFY(isEarlierThanDate(now, now.addMSecs(1)));
    QVERIFY(isLaterThanDate(now.addMSecs(1), now));
    // An invalid date answers no instead of sorting before every real date.
    QVERIFY(!isEarlierThanDate(QDateTime(), now));
}

void TestDateUtilities::weekends()
{
    const QDateTime friday = at("2015-07-17T23:59:59+02:00");
    const QDateTime saturday = at("2015-07-18T00:00:00+02:00");
    const QDateTime sunday = at("2015-07-19T23:59:59+02:00");
    // In UTC this instant is still Sunday, so a weekday read without converting to local time
    // would be wrong.
    const QDateTime monday = at("2015-07-19T22:00:00Z"); // Monday 00:00 in Berlin
    QVERIFY(!isTypicallyWeekend(friday) && isTypicallyWorkday(friday));
    QVERIFY(isTypicallyWeekend(saturday) && !isTypicallyWorkday(saturday));
    QVERIFY(isTypicallyWeekend(sunday) && !isTypicallyWorkday(sunday));
    QVERIFY(!isTypicallyWeekend(monday) && isTypicallyWorkday(monday));
}

void TestDateUtilities::differences_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("date");
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<qint64>("hours");
    QTest::addColumn<qint64>("days");

    // Each unit is cut to whole units of the full difference, not split into parts: 1,439 minutes
    // are 23 whole hours and no whole day.
    QTest::newRow("23 h 59 min") << "2015-01-02T09:59:00+01:00"
                                 << "2015-01-01T10:00:00+01:00" << qint64(1439) << qint64(23)
                                 << qint64(0);
    QTest::newRow("90 s later") << "2015-01-01T10:01:30+01:00"
                                << "2015-01-01T10:00:00+01:00" << qint64(1) << qint64(0)
                                << qint64(0);
    // Negative differences are cut towards zero as well: -90 s gives -1 minute, where rounding
    // down would give -2.
    QTest::newRow("90 s earlier") << "2015-01-01T10:00:00+01:00"
                                  << "2015-01-01T10:01:30+01:00" << qint64(-1) << qint64(0)
                                  << qint64(0);
    // Noon to noon is only 23 hours here, 1,380 minutes, so no full day of 86,400 s has passed.
    QTest::newRow("calendar day over summer time")
        << "2015-03-29T12:00:00+02:00"
        << "2015-03-28T12:00:00+01:00" << qint64(1380) << qint64(23) << qint64(0);
    // The extra second must not turn two days into three, which rounding down would do.
    QTest::newRow("two days back")
        << "2015-01-01T00:00:00+01:00"
        << "2015-01-03T00:00:01+01:00" << qint64(-2880) << qint64(-48) << qint64(-2);
}

void TestDateUtilities::differences()
{
    QFETCH(QString, receiver);
    QFETCH(QString, date);
    QFETCH(qint64, minutes);
    QFETCH(qint64, hours);
    QFETCH(qint64, days);
    const QDateTime r = at(receiver);
    const QDateTime d = at(date);
    QCOMPARE(minutesAfterDate(r, d), minutes);
    // Because cutting towards zero treats both signs alike, the "before" functions are the exact
    // negatives of the "after" ones.
    QCOMPARE(minutesBeforeDate(r, d), -minutes);
    QCOMPARE(hoursAfterDate(r, d), hours);
    QCOMPARE(hoursBeforeDate(r, d), -hours);
    QCOMPARE(daysAfterDate(r, d), days);
    QCOMPARE(daysBeforeDate(r, d), -days);
}

void TestDateUtilities::fieldsAndNearestHour()
{
    const QDateTime date = at("2015-07-27T21:05:09+00:00"); // Monday 23:05:09 in Berlin
    QCOMPARE(hour(date), 23);
    QCOMPARE(minute(date), 5);
    QCOMPARE(seconds(date), 9);
    QCOMPARE(day(date), 27);
    QCOMPARE(month(date), 7);
    QCOMPARE(year(date), 2015);
    QCOMPARE(week(date), 31);
    // Monday is 2, which fits a count that starts with Sunday as 1; QDate::dayOfWeek() would give
    // 1.
    QCOMPARE(weekday(date), 2);
    // July 2015 has Mondays on the 6th, 13th, 20th and 27th, so this is the fourth.
    QCOMPARE(nthWeekday(date), 4);
    QCOMPARE(nthWeekday(at("2015-06-29T12:00:00+02:00")), 5);
    QCOMPARE(nthWeekday(at("2015-07-06T12:00:00+02:00")), 1);
    // The 7th is the last day that can be a first weekday of the month; a plain day / 7 + 1 would
    // already give 2.
    QCOMPARE(nthWeekday(at("2015-07-07T12:00:00+02:00")), 1);

    QCOMPARE(nearestHour(at("2015-07-01T10:29:59+02:00")), 10);
    // The half hour rounds up.
    QCOMPARE(nearestHour(at("2015-07-01T10:30:00+02:00")), 11);
    // Rounding up from 23:45 wraps to hour 0 and never yields 24.
    QCOMPARE(nearestHour(at("2015-07-01T23:45:00+02:00")), 0);
}

void TestDateUtilities::componentsWithOffsetFromDate_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QList<qint64>>("expected"); // years, months, weeks, days, h, min, s

    // One year leads to 1 January 2016 and two months to 1 March. The 19 days left are 2 weeks and
    // 5 days, then come 2 h 30 min 15 s.
    QTest::newRow("mixed") << "2016-03-20T12:30:15+01:00"
                           << "2015-01-01T10:00:00+01:00" << QList<qint64>{1, 2, 2, 5, 2, 30, 15};
    // With the dates swapped each component turns negative, not just the largest.
    QTest::newRow("backwards") << "2015-01-01T10:00:00+01:00"
                               << "2016-03-20T12:30:15+01:00"
                               << QList<qint64>{-1, -2, -2, -5, -2, -30, -15};
    // February has no 31st, so a month after 31 January ends on the 29th and counts as one full
    // month, not as 29 days.
    QTest::newRow("to the end of a shorter month")
        << "2016-02-29T10:00:00+01:00"
        << "2016-01-31T10:00:00+01:00" << QList<qint64>{0, 1, 0, 0, 0, 0, 0};
    // The same pair gives 0 days in differences_data; components follow the calendar, where noon
    // to noon is one day.
    QTest::newRow("a calendar day of 23 hours")
        << "2015-03-29T12:00:00+02:00"
        << "2015-03-28T12:00:00+01:00" << QList<qint64>{0, 0, 0, 1, 0, 0, 0};
    QTest::newRow("almost a day") << "2015-01-02T09:59:59+01:00"
                                  << "2015-01-01T10:00:00+01:00"
                                  << QList<qint64>{0, 0, 0, 0, 23, 59, 59};
}

void TestDateUtilities::componentsWithOffsetFromDate()
{
    QFETCH(QString, receiver);
    QFETCH(QString, date);
    QFETCH(QList<qint64>, expected);
    const DateComponents c = DateUtilities::componentsWithOffsetFromDate(at(receiver), at(date));
    // The order must match the one noted at the "expected" column.
    const QList<qint64> actual{c.year, c.month, c.week, c.day, c.hour, c.minute, c.second};
    QCOMPARE(actual, expected);
    // The weekday fields are no part of an offset and stay 0.
    QCOMPARE(c.weekday, 0);
    QCOMPARE(c.weekdayOrdinal, 0);
}

// Starts only a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestDateUtilities)
#include "tst_dateutilities.moc"
