#include "export/exportnumbers.h"

#include <charconv>
#include <cmath>

namespace ExportNumbers {
namespace {

// The exactly rounded digits of |value| ("1234.50"). std::to_chars rounds on the exact binary
// value and resolves exact ties to even.
int fixedDigits(char *buffer, int size, double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    const auto result = std::to_chars(buffer, buffer + size, std::fabs(value),
                                      std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? int(result.ptr - buffer) : 0;
}

bool isNegativeAfterRounding(double value, int decimals)
{
    if (!(value < 0))
        return false;
    char buffer[400];
    const int length = fixedDigits(buffer, sizeof buffer, value, decimals);
    for (int i = 0; i < length; ++i) {
        if (buffer[i] >= '1' && buffer[i] <= '9')
            return true;
    }
    return false; // -0.001 is written as 0,00, not -0,00
}

QString localised(double value, int decimals, const QLocale &locale, bool grouping)
{
    QLocale l = locale;
    l.setNumberOptions(grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    const double rounded = roundHalfEven(value, decimals);
    return l.toString(rounded == 0 ? 0.0 : rounded, 'f', decimals);
}

} // namespace

double roundHalfEven(double value, int decimals)
{
    char buffer[400];
    const int length = fixedDigits(buffer, sizeof buffer, value, decimals);
    double result = 0;
    std::from_chars(buffer, buffer + length, result);
    return isNegativeAfterRounding(value, decimals) ? -result : result;
}

QString &appendAbsoluteFixed(QString &out, double value, int decimals)
{
    char buffer[400];
    const int length = fixedDigits(buffer, sizeof buffer, value, decimals);
    out.append(QLatin1StringView(buffer, length));
    return out;
}

QString decimalText(double value, const QLocale &locale, bool grouping)
{
    return localised(value, 2, locale, grouping);
}

QString amountTextByMagnitude(double value, const QLocale &locale)
{
    return localised(value, 2, locale, std::fabs(value) >= 1000);
}

QString currencyText(double value, const QLocale &locale)
{
    const double rounded = roundHalfEven(value, 2);
    return locale.toCurrencyString(rounded == 0 ? 0.0 : rounded, locale.currencySymbol(), 2);
}

QString percentText(double rate, const QLocale &locale)
{
    // German writes a blank between number and sign, English none; a plain blank, so the file
    // reads the same in any program. LocaleTexts::percent() writes the same.
    const bool blank = locale.language() == QLocale::German;
    return localised(rate, 0, locale, true) + (blank ? QStringLiteral(" %") : QStringLiteral("%"));
}

QString percentTwoDecimalsText(double rate, const QLocale &locale)
{
    return localised(rate, 2, locale, false) + QStringLiteral(" %");
}

} // namespace ExportNumbers
