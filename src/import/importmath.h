#pragma once

#include <QString>
#include <array>
#include <optional>

#include "platform/record.h"

class Item;
class Settings;

// The keys of an entry the imports write, interned once: a large import sets millions of values
// and would otherwise look up each key by its text.
struct EntryKeys
{
    using Id = Properties::KeyId;
    Id kind, amount, taxBool, taxTag, taxPerecent, taxFee, taxFeeGet, taxFeePay, incomeWith,
        incomeWithout, expenseWith, expenseWithout, finalAmount, finalAmountWith,
        finalAmountWithout, image, date, additionalDate1, additionalDate2, additionalDate3, title,
        number, group, account, accountNumber, comment, misc1, misc3, misc6;

    static const EntryKeys &ids();
};

// Writing the fields of a new entry in the kinds its class keeps them.
namespace ImportFields {
inline void setFloat(Record &record, Properties::KeyId key, float value)
{
    record.properties().set(key, Value::fromFloat(value));
}
inline void setInt(Record &record, Properties::KeyId key, qint64 value)
{
    record.properties().set(key, Value::fromInt(qint32(value)));
}
inline void setBool(Record &record, Properties::KeyId key, bool value)
{
    record.properties().set(key, Value::fromBool(value));
}
inline void setText(Record &record, Properties::KeyId key, const QString &value)
{
    record.properties().set(key, Value::text(value));
}
inline Value valueOf(const Record &record, Properties::KeyId key)
{
    const Value *value = record.properties().find(key);
    return value ? *value : Value();
}
inline void setFloat(Record &record, const QString &key, float value)
{
    record.setValue(key, Value::fromFloat(value));
}
inline void setInt(Record &record, const QString &key, qint64 value)
{
    record.setValue(key, Value::fromInt(qint32(value)));
}
inline void setBool(Record &record, const QString &key, bool value)
{
    record.setValue(key, Value::fromBool(value));
}
inline void setText(Record &record, const QString &key, const QString &value)
{
    record.setValue(key, Value::text(value));
}
} // namespace ImportFields

// The three VAT rates configured in the preferences. A rate that is not set, or set to 0, is no
// rate an imported entry can carry: it matches nothing.
struct ConfiguredRates
{
    static inline const QString rateKeys[3] = {QStringLiteral("prefs1Rate"),
                                               QStringLiteral("prefs2Rate"),
                                               QStringLiteral("prefs3Rate")};

    std::array<std::optional<float>, 3> rates;

    static ConfiguredRates fromSettings(const Settings &settings);
    static ConfiguredRates of(std::optional<float> r1, std::optional<float> r2,
                              std::optional<float> r3);

    // The tag (1 to 3) of the first configured rate equal to `rate`, compared exactly; 0 when none.
    int tagFor(float rate) const;
    // The tag of the first configured rate within half a hundredth of `percent`.
    int tagForHundredths(double percent) const;
    // The configured rate of tag 1 to 3, if it is set.
    std::optional<float> rateOf(qint64 tag) const;
};

namespace ImportMath {

// A new entry with the first values of every new entry (its dates the moment of the call).
// Copies the keys of one entry made once: a large import makes many.
std::shared_ptr<Item> newEntry();

// VAT in a gross sum g at the rate r, in single precision and in this order of steps.
float vatOf(float gross, float rate);

// Writes the amount fields, the VAT fields and the image of an entry from its signed gross
// amount (negative for an expense); the VAT is computed at `rate` when `withVat`. Kind, tag,
// rate and `amount` are left to the caller.
void writeAmountFields(Item &item, float signedAmount, bool withVat, float rate);
// The same for an entry whose kind the caller knows: the columns follow the kind, the amounts
// keep their sign (a credit note is income below 0, a refund an expense above 0).
void writeAmountFields(Item &item, float signedAmount, bool withVat, float rate, bool expense);

} // namespace ImportMath
