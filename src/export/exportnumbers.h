#pragma once

#include <QLocale>
#include <QString>

// Number texts of the export files. Amounts are rounded half to even on the exact binary value
// of the stored number (0.125 gives 0.12, 0.375 gives 0.38), as the files have always done; Qt's
// own formatting rounds ties away from zero, so every text is made from the rounded value.
namespace ExportNumbers {

// `value` rounded half to even to `decimals` fraction digits, as the nearest double.
double roundHalfEven(double value, int decimals);

// The locale-free digits of |value| with `decimals` fraction digits and "." as decimal mark
// ("1234.50"); rounded half to even. Appends to `out` and returns it.
QString &appendAbsoluteFixed(QString &out, double value, int decimals);

// `value` with two fraction digits in `locale`, with or without its grouping separators.
QString decimalText(double value, const QLocale &locale, bool grouping);
// The amount texts of the reports: below 1000 in magnitude without grouping ("999,99",
// "-999,99"), from 1000 on either side with grouping ("1.000,00", "-1.000,00").
QString amountTextByMagnitude(double value, const QLocale &locale);
// The currency style of `locale` ("1.234,50 €", "-89,90 €").
QString currencyText(double value, const QLocale &locale);
// A rate as stored (19 for 19 %), in the percent style of `locale` with no fraction digits
// ("19 %" in German, "19%" in English).
QString percentText(double rate, const QLocale &locale);
// A rate as stored with two fraction digits and a blank before the sign ("19,00 %").
QString percentTwoDecimalsText(double rate, const QLocale &locale);

} // namespace ExportNumbers
