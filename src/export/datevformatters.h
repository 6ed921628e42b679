#pragma once

#include <QDateTime>
#include <QString>

// The texts of single DATEV booking-batch fields. Pure functions: the period batch and the year
// batch share them. Dates are written in local time, Gregorian.
namespace DatevFormatters {

// "yyyyMMddHHmmss" followed by "000": the batch's creation stamp.
QString creationDateFromDate(const QDateTime &date);
// "yyyyMMdd".
QString beginAndEndDateFromDate(const QDateTime &date);
QString financeYearDateFromDate(const QDateTime &date);
// "ddMM", the booking date without the year.
QString itemDateFromDate(const QDateTime &date);
// Receipt field: blanks removed; a text of more than 12 UTF-16 units keeps its first 11.
QString belegFeldStringFromString(const QString &text);
// Account field: blanks removed, unaccented Latin letters trimmed from both ends.
QString kontoStringFromString(const QString &text);
// Amount field: |value| with two decimals rounded half to even, a decimal comma and no grouping,
// whatever the user's locale ("1234,50").
QString datevCommaStringFromNumber(double value);
// A text between the field quotes: an embedded quote doubled, every line break and other
// control character one blank, so a row stays one line and its fields stay in place.
QString quotedTextField(const QString &text);

} // namespace DatevFormatters
