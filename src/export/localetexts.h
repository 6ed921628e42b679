#pragma once

#include "platform/value.h"

#include <QLocale>
#include <QString>
#include <cmath>
#include <map>

// Texts of the local day of date values, each day's text made once: a run of many entries
// meets the same few hundred days again and again, and the local time conversion is the costly
// part.
class LocalDayTexts
{
public:
    using Format = QString (*)(const QDate &day, const QLocale &locale);
    LocalDayTexts(Format format, const QLocale &locale = QLocale::c())
        : m_format(format)
        , m_locale(locale)
    {}
    // Empty for a value that is no date.
    QString text(const Value &date);

private:
    Format m_format;
    QLocale m_locale;
    // Local days by their first second (since 2001): the end of the day and its text.
    std::map<double, std::pair<double, QString>> m_days;
};

// Number and date texts of one locale for writers that make many of them: the locale's marks and
// currency pattern are read once (and checked against QLocale's own texts; a locale whose texts
// do not fit the fast way is formatted through QLocale), and the short date of each local day is
// made once. Rounding is half to even on the exact value, as ExportNumbers.
class LocaleTexts
{
public:
    explicit LocaleTexts(const QLocale &locale);

    // `value` with `decimals` fraction digits, with or without grouping.
    QString fixed(double value, int decimals, bool grouping) const;
    // The currency style of the locale.
    QString currency(double value) const;
    // As ExportNumbers::amountTextByMagnitude, percentText and percentTwoDecimalsText.
    QString amountByMagnitude(double value) const { return fixed(value, 2, std::fabs(value) >= 1000); }
    QString percent(double rate) const;
    QString percentTwoDecimals(double rate) const { return fixed(rate, 2, false) + QStringLiteral(" %"); }
    // The short date of the local day of a date value; empty for a value that is no date.
    QString shortDate(const Value &date);

    const QLocale &locale() const { return m_locale; }

private:
    QString fastFixed(double value, int decimals, bool grouping) const;

    QLocale m_locale;
    bool m_fast = false;
    QChar m_decimal;
    QString m_group;
    QString m_minus;
    bool m_currencyFast = false;
    QString m_positivePrefix, m_positiveSuffix, m_negativePrefix, m_negativeSuffix;
    LocalDayTexts m_days;
};
