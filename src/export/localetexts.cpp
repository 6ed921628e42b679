/*
 * Writes numbers and currency amounts with its own digit loop and the marks of one locale, and
 * goes through QLocale where the two ways differ. The constructor settles this once: fixed-point
 * probe values take both ways, and a single mismatch leaves m_fast off, which also keeps the
 * currency pattern from being read. Percent texts pass through fixed() and follow the same choice.
 * Dates go through LocalDayTexts, which remembers local days it has met, so shortDate() changes
 * state while the number methods do not.
 */
#include "export/localetexts.h"

#include "export/exportnumbers.h"

#include <charconv>
#include <cmath>

namespace {

constexpr double kReferenceDate = 978307200.0; // 2001-01-01 in Unix seconds

double secondsSinceReference(const QDateTime &dateTime)
{
    return double(dateTime.toMSecsSinceEpoch()) / 1000.0 - kReferenceDate;
}

} // namespace

LocaleTexts::LocaleTexts(const QLocale &locale)
    : m_locale(locale)
    , m_decimal(locale.decimalPoint().size() == 1 ? locale.decimalPoint().at(0) : QChar())
    , m_group(locale.groupSeparator())
    , m_minus(locale.negativeSign())
    , m_days([](const QDate &day, const QLocale &l) { return l.toString(day, QLocale::ShortFormat); },
             locale)
{
    // std::to_chars writes ASCII digits, so a locale with digits of its own cannot take the fast
    // way.
    m_fast = !m_decimal.isNull() && locale.zeroDigit() == QLatin1String("0");
    for (const double probe : {1234567.25, -1234567.25, 999.5, -0.25, 0.0}) {
        if (!m_fast)
            break;
        m_fast = fastFixed(probe, 2, true) == ExportNumbers::decimalText(probe, locale, true)
            && fastFixed(probe, 2, false) == ExportNumbers::decimalText(probe, locale, false);
    }
    if (!m_fast)
        return;
    // The currency pattern is what remains when the known digits are cut out of a finished text.
    // The negative text is cut separately, because its sign may stand on either side of the
    // number.
    const QString positive = ExportNumbers::currencyText(1234567.25, locale);
    const QString negative = ExportNumbers::currencyText(-1234567.25, locale);
    const QString digits = fastFixed(1234567.25, 2, true);
    const qsizetype p = positive.indexOf(digits);
    const qsizetype n = negative.indexOf(digits);
    if (p < 0 || n < 0)
        return;
    m_positivePrefix = positive.left(p);
    m_positiveSuffix = positive.mid(p + digits.size());
    m_negativePrefix = negative.left(n);
    m_negativeSuffix = negative.mid(n + digits.size());
    m_currencyFast = currency(-0.125) == ExportNumbers::currencyText(-0.125, locale)
        && currency(12.5) == ExportNumbers::currencyText(12.5, locale);
}

QString LocaleTexts::fastFixed(double value, int decimals, bool grouping) const
{
    char buffer[400];
    // NaN and infinity are written as zero, and negative infinity then gets no minus because no
    // digit is nonzero.
    const double magnitude = std::isfinite(value) ? std::fabs(value) : 0.0;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::fixed, decimals);
    const int length = result.ec == std::errc() ? int(result.ptr - buffer) : 0;
    // The point counts only when there are decimals: "1234.50" has length 7, so 7 - 2 - 1 = 4
    // integer digits.
    const int integerDigits = decimals > 0 ? length - decimals - 1 : length;
    bool nonZero = false;
    for (int i = 0; i < length; ++i)
        nonZero |= buffer[i] >= '1' && buffer[i] <= '9';
    QString out;
    out.reserve(length + 8);
    if (value < 0 && nonZero)
        out += m_minus;
    for (int i = 0; i < integerDigits; ++i) {
        // A mark goes in where the digits still to come are a multiple of three: of 7 digits,
        // before i = 1 and i = 4, as in 1.234.567.
        if (grouping && i > 0 && (integerDigits - i) % 3 == 0)
            out += m_group;
        out += QLatin1Char(buffer[i]);
    }
    if (decimals > 0) {
        out += m_decimal;
        out += QLatin1StringView(buffer + integerDigits + 1, decimals);
    }
    return out;
}

QString LocaleTexts::fixed(double value, int decimals, bool grouping) const
{
    if (m_fast)
        return fastFixed(value, decimals, grouping);
    QLocale l = m_locale;
    l.setNumberOptions(grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    const double rounded = ExportNumbers::roundHalfEven(value, decimals);
    return l.toString(rounded == 0 ? 0.0 : rounded, 'f', decimals);
}

QString LocaleTexts::currency(double value) const
{
    if (!m_currencyFast)
        return ExportNumbers::currencyText(value, m_locale);
    // The sign is part of the prefix or suffix, so only the magnitude is formatted. -0.001 rounds
    // to zero and takes the positive pattern.
    QString digits = fastFixed(std::fabs(value), 2, true);
    const bool negative = value < 0 && ExportNumbers::roundHalfEven(value, 2) != 0;
    return negative ? m_negativePrefix + digits + m_negativeSuffix
                    : m_positivePrefix + digits + m_positiveSuffix;
}

QString LocaleTexts::percent(double rate) const
{
    return fixed(rate, 0, true)
        + (m_locale.language() == QLocale::German ? QStringLiteral(" %") : QStringLiteral("%"));
}

QString LocaleTexts::shortDate(const Value &date)
{
    return m_days.text(date);
}

QString LocalDayTexts::text(const Value &date)
{
    if (date.kind() != Value::Kind::Date)
        return QString();
    const double seconds = date.secondsSinceReferenceDate();
    // The entry before the first later start is the only stored day that can hold this moment. Its
    // end must still be checked, since the days in between may not be stored yet.
    auto it = m_days.upper_bound(seconds);
    if (it != m_days.begin()) {
        --it;
        if (seconds < it->second.first)
            return it->second.second;
    }
    const QDate day = date.toDateTime().date();
    QString text = m_format(day, m_locale);
    const double start = secondsSinceReference(day.startOfDay());
    const double end = secondsSinceReference(day.addDays(1).startOfDay());
    // A range that does not hold its own moment is not stored, as it would give later dates the
    // wrong text.
    if (start <= seconds && seconds < end)
        m_days.emplace(start, std::make_pair(end, text));
    return text;
}
