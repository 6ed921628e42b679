#include "statement/amounttext.h"

#include <algorithm>
#include <cmath>

namespace AmountText {
namespace {

// Cents, with a negative zero made positive.
double cents(double value)
{
    const double rounded = std::round(value * 100.0) / 100.0;
    return rounded == 0.0 ? 0.0 : rounded;
}

QString formatted(double value, QLocale locale, bool grouped)
{
    locale.setNumberOptions(grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    return locale.toString(cents(value), 'f', 2);
}

} // namespace

QString small(double value, const QLocale &locale)
{
    return formatted(value, locale, false);
}

QString large(double value, const QLocale &locale)
{
    return formatted(value, locale, true);
}

QString signedRule(double value, const QLocale &locale)
{
    return value < 1000.0 ? small(value, locale) : large(value, locale);
}

QString absoluteRule(double value, const QLocale &locale)
{
    return std::fabs(value) >= 1000.0 ? large(value, locale) : small(value, locale);
}

QString nonZeroRule(double value, const QLocale &locale)
{
    return value == 0.0 ? QString() : absoluteRule(value, locale);
}

QString commaStringFromNumber(double value, const QLocale &locale)
{
    return large(value, locale);
}

QString percentText(double percent, const QLocale &locale)
{
    return small(percent, locale) + QStringLiteral(" %");
}

namespace {

struct Currency
{
    const char *sign;
    const char *title;
};

// The one table of currencies, in the order of the setting `prefsCurrency`.
constexpr Currency currencies[] = {
    {"€", "Euro (€)"},          {"$", "US-Dollar ($)"},
    {"£", "Pfund (£)"},         {"¥", "Yen (¥)"},
    {"¤", "Währungszeichen (¤)"}, {"Fr.", "Schweizer Franken (Fr.)"},
};

} // namespace

QStringList currencySigns()
{
    QStringList signs;
    for (const Currency &currency : currencies)
        signs << QString::fromUtf8(currency.sign);
    return signs;
}

QStringList currencyTitles()
{
    QStringList titles;
    for (const Currency &currency : currencies)
        titles << QString::fromUtf8(currency.title);
    return titles;
}

QString currencySign(qint64 index)
{
    const QStringList signs = currencySigns();
    return index >= 0 && index < signs.size() ? signs.at(index) : signs.first();
}

QString currencyEntity(const QString &sign)
{
    return withCurrencyEntities(sign);
}

QString withCurrencyEntities(QString html)
{
    // Most blocks hold no sign at all: one look over the text instead of four.
    const auto isSign = [](QChar c) {
        const char16_t code = c.unicode();
        return code == 0x20AC || code == 0x00A3 || code == 0x00A5 || code == 0x00A4;
    };
    if (std::none_of(html.cbegin(), html.cend(), isSign))
        return html;
    // Single characters: a string needle runs a string search over the whole text each time,
    // a tenth of a year report's time.
    html.replace(QChar(0x20AC), QStringLiteral("&euro;"));
    html.replace(QChar(0x00A3), QStringLiteral("&pound;"));
    html.replace(QChar(0x00A5), QStringLiteral("&yen;"));
    html.replace(QChar(0x00A4), QStringLiteral("&curren;"));
    return html;
}

QString currencyText(bool printCurrency, const QString &sign)
{
    if (!printCurrency)
        return QString();
    // Signs other than the four with entities are the pop-up's own titles ("$", "Fr."), not
    // user text, but they still go into HTML.
    return withCurrencyEntities(sign.toHtmlEscaped());
}

QString withCurrency(const QString &amount, const QString &currencyText)
{
    return amount + QLatin1Char(' ') + currencyText;
}

} // namespace AmountText
