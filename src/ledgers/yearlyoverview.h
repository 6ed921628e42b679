#pragma once

#include "platform/record.h"

#include <QList>
#include <QString>
#include <array>

// The selected year month by month: net income and net expenses of every month by the entries'
// own dates, and the year's totals.
namespace YearlyOverview {

namespace Messages {
inline const QString error = QStringLiteral("Fehler!");
inline const QString noPeriods = QStringLiteral("Du hast keinerlei Abrechnungen angelegt.");
} // namespace Messages

struct Month
{
    double income = 0;
    double expense = 0;
    bool hasEntries = false;
    double result() const { return income + expense; }
};

struct Overview
{
    double income = 0;  // the year's net income
    double expense = 0; // the year's net expenses (negative)
    std::array<Month, 12> months;
    double result() const { return income + expense; }
};

// Sums the entries of the periods given (records of class Thelist); an entry counts in the
// month of its date in local time, whatever its period.
Overview generate(const QList<RecordPtr> &periods);

// A month's share of a total in percent, for a level bar from 0 to 100: clamped, and -1 (an
// empty bar) when the quotient is not finite.
int barValue(double part, double total);

// A sum as the overview shows it: German, grouped, two decimals.
QString sumText(double value);

} // namespace YearlyOverview
