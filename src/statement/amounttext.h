#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// Amount, rate and currency texts of printed reports and exports. Every amount is rounded to
// cents only here, and a value that rounds to zero never reads "-0,00". The locale is the
// user's (QLocale()) unless one is passed.
namespace AmountText {

// Two decimals, no grouping: "1234,50", "-5000,00".
QString small(double value, const QLocale &locale = QLocale());
// Two decimals, grouped: "1.234,50".
QString large(double value, const QLocale &locale = QLocale());

// Signed threshold: below 1000 small, so every negative value is small; else large.
QString signedRule(double value, const QLocale &locale = QLocale());
// Absolute threshold: a magnitude of 1000 or more (±1000 included) large, else small.
QString absoluteRule(double value, const QLocale &locale = QLocale());
// The absolute threshold, with an amount of exactly 0 as the empty text (entry lists).
QString nonZeroRule(double value, const QLocale &locale = QLocale());

// Grouped thousands, exactly two decimals, a leading minus for negative values.
QString commaStringFromNumber(double value, const QLocale &locale = QLocale());

// A VAT rate given in percent as "19,00 %".
QString percentText(double percent, const QLocale &locale = QLocale());

// The signs offered for printed amounts, in the order of the setting `prefsCurrency`.
QStringList currencySigns();
// The names the preferences offer for the same signs, in the same order ("Euro (€)").
QStringList currencyTitles();
// The sign of a `prefsCurrency` index; any other index gives "€".
QString currencySign(qint64 index);
// "€", "£", "¥" and "¤" as their HTML entities; any other sign unchanged.
QString currencyEntity(const QString &sign);
// Every "€", "£", "¥" and "¤" in an HTML text replaced by its entity.
QString withCurrencyEntities(QString html);
// The text behind every printed amount: the sign as an entity when signs are printed, else
// nothing.
QString currencyText(bool printCurrency, const QString &sign);

// An amount cell's text: the amount, a blank and the currency text.
QString withCurrency(const QString &amount, const QString &currencyText);

} // namespace AmountText
