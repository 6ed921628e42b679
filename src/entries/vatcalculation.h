#pragma once

#include <QString>
#include <optional>

class Item;
class Value;
class Settings;

// The configured VAT rates, as percentages. A rate that was never configured is absent.
struct VatRates
{
    std::optional<float> rate1;
    std::optional<float> rate2;
    std::optional<float> rate3;

    // The rates the settings hold now.
    static VatRates fromSettings(const Settings &settings);
    // The rate of a tax rate tag: tags 1 to 3 their configured rate, everything else (and an
    // unconfigured rate) 0.
    float forTag(qint64 tag) const;
    // Whether the tag is one of the three configurable ones and has no rate.
    bool lacksRate(qint64 tag) const;

    // The settings key of the rate of tag 1, 2 or 3 (empty for any other tag).
    static QString settingsKey(int tag);
    // Stores the rate typed for tag 1 to 3: an empty text removes it, a German number sets it.
    // False (nothing stored) for a text that is no number or a negative rate.
    static bool store(Settings &settings, int tag, const QString &text);
};

// The derived amounts of one entry, from its gross sum, kind, VAT flag, tag and unpaid state.
namespace VatCalculation {

// The account number that marks a depreciation compensation entry, which is never calculated.
inline const QString compensationAccountNumber = QStringLiteral("ZZ 9999");

bool isCompensation(const Item &item);

// The gross sum a sum field's text stands for: the German reading of the text (AmountReader),
// narrowed to a float once. An empty text is 0; a text that is no number, or an amount beyond
// 9.999.999,99 €, gives nothing.
std::optional<float> parseSum(const QString &text);

// The text a sum field shows for a stored gross sum: the amount in euros and cents ("59,50"),
// with a decimal comma and no grouping, as the lists show it; empty when no sum was entered yet.
QString sumText(const Value &amount);
// The shortest decimal that reads back as the same float ("59,500004"): what the sum is taken
// from while the field still shows the stored amount, so no digit of it is lost by being shown.
QString exactSumText(const Value &amount);

// Writes the amounts, VAT share, image and (without VAT) the reset tag for an expense or an
// income; writes nothing for any other kind or for a compensation entry. Every step is done in
// single precision, as the stored files and their readers expect. Returns whether it wrote.
bool calculate(Item &item, float sum, const VatRates &rates);

// What the entry window shows after a calculation.
struct WindowState
{
    QString sign;                 // "-" for an expense, "+" for an income, else empty
    bool sumEnabled = true;       // the sum field accepts input
    std::optional<bool> switchOn; // the kind switch's new state; none leaves it as it is
};

// The whole calculation of the entry window: a compensation entry is left alone (sum field
// disabled); any other entry has its settings remembered and its amounts calculated from the
// sum field's text (empty: 0). A text that is no number is refused by validation before
// anything is stored, and is taken as 0 here like an empty field.
WindowState calculateEntry(Item &item, const QString &sumText, const VatRates &rates,
                           Settings &settings);

// Keeps what the entry holds for the next new entry; a missing date, category, account or
// account number removes its setting.
void rememberSettings(const Item &item, Settings &settings);

} // namespace VatCalculation
