/*
 * Works out the first and last day of a period from its title and its year's label, and words the
 * German messages about a date outside it. Both `of` overloads end in the text version, which
 * gives nothing unless title and label are both recognised. A caller gets a day from dayOutside()
 * and passes it to storeQuestion() or importNote().
 */
#include "entries/periodspan.h"

#include "entries/entrydate.h"
#include "entries/yearsandperiods.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/uitext.h"
#include "platform/value.h"

#include <QRegularExpression>

std::optional<PeriodSpan> PeriodSpan::of(const QString &periodTitle, const QString &yearLabel)
{
    static const QRegularExpression yearPattern(QStringLiteral("^\\d{4}$"));
    const QString label = yearLabel.trimmed();
    if (!yearPattern.match(label).hasMatch())
        return std::nullopt;
    const int year = label.toInt();
    // The titles in the order the period window offers them: twelve months, four quarters, the
    // year.
    const qsizetype index = YearsAndPeriods::periodTitles().indexOf(periodTitle);
    // An unknown title gives index -1. The label "0000" passes the pattern, but QDate has no year
    // 0.
    if (index < 0 || year < 1)
        return std::nullopt;
    int firstMonth = 1;
    int lastMonth = 12;
    if (index < 12) {
        firstMonth = lastMonth = int(index) + 1;
    } else if (index < 16) {
        // The second quarter has index 13: (13 - 12) * 3 + 1 = 4, so April to June.
        firstMonth = int(index - 12) * 3 + 1;
        lastMonth = firstMonth + 2;
    }
    PeriodSpan span;
    span.m_first = QDate(year, firstMonth, 1);
    const QDate lastMonthStart(year, lastMonth, 1);
    // Asking the month for its length covers leap years: February 2028 ends on the 29th.
    span.m_last = QDate(year, lastMonth, lastMonthStart.daysInMonth());
    span.m_name = periodTitle + QLatin1Char(' ') + label;
    return span;
}

std::optional<PeriodSpan> PeriodSpan::of(const Thelist *period, const Year *year)
{
    if (!period || !year)
        return std::nullopt;
    return of(period->text(ThelistKey::title), year->text(YearKey::dateValue));
}

std::optional<QDate> PeriodSpan::dayOutside(const Value &date) const
{
    const QDateTime stored = date.toDateTime();
    if (!stored.isValid())
        return std::nullopt;
    // The day is taken in local time: 23:30 UTC on 31 January is already 1 February in Germany.
    const QDate day = stored.toLocalTime().date();
    if (contains(day))
        return std::nullopt;
    return day;
}

QString PeriodSpan::storeQuestion(QDate day) const
{
    return UiText("Das Datum %1 liegt nicht im Zeitraum „%2“. Trotzdem sichern?")
        .shown()
        .arg(EntryDate::text(day), m_name);
}

QString PeriodSpan::importNote(QDate day) const
{
    return UiText("Das Datum %1 liegt nicht im Zeitraum „%2“.")
        .shown()
        .arg(EntryDate::text(day), m_name);
}
