#pragma once

#include <QDate>
#include <QStringView>
#include <optional>

// Readers of the cells of imported files. None of them uses the process locale, and each answers
// nothing for a text it cannot read, so that a row is refused instead of becoming a wrong entry.
namespace ImportReaders {

// An amount as people write it: "1.234,56", "1,234.56", "-45,90", "€ 12,50", "12,50 €",
// "1.234,56-". Between the digits the last separator is the decimal mark, unless it occurs more
// than once (then all separators group thousands: "1,234,567"); every other separator groups
// thousands and is followed by exactly three digits ("1,2,3" is refused). Only marks and blanks
// stand between digits ("1e39" is refused); text before the first and after the last digit is no
// separator, and a "-" there is the sign. A single "." followed by exactly three digits after one
// to three digits groups thousands ("1.190" is 1190, as in the entry window); with a leading 0
// ("0.190") it is refused. No digit: nothing. More digits than a double holds read as an
// infinite number, which AmountReader::checked refuses as too large; "-0" reads 0.
std::optional<double> parsedDecimalNumberfromString(QStringView text);

// A VAT rate in percent: a leading number with "." as decimal mark ("19", "19 %", "16.5");
// a blank cell is 0. A decimal comma with digits other than zeros after it ("7,5", "0,07") is
// refused rather than cut to its whole part; "19,00 %" reads 19.
std::optional<float> rateFromText(QStringView text);

// A date from its first three groups of digits: year first when the first group is above 31,
// month first when the second is above 12, day first otherwise. A one- or two-digit year is of
// this century. A day the calendar lacks ("31.02.2015", month 0) is refused, never rolled over.
std::optional<QDate> parsedDateFromString(QStringView text);

} // namespace ImportReaders
