/*
 * Turns a signed gross amount and a VAT rate into the fields an entry stores, and maps between a
 * percentage and the tag of a configured rate. A caller can start from newEntry, look up a tag or
 * rate through ConfiguredRates and hand the result to writeAmountFields, which gets the VAT from
 * vatOf. The keys, the prototype entry and the images are static locals, built at first use and
 * shared from then on.
 */
#include "import/importmath.h"

#include "model/item.h"
#include "model/recordkeys.h"
#include "platform/settings.h"

#include <cmath>

const EntryKeys &EntryKeys::ids()
{
    static const EntryKeys keys = [] {
        const auto id = &Properties::internKey;
        // Filled by position, so the order here must be that of the members in EntryKeys. They all
        // have one type: a swapped pair would still compile and put values under the wrong key.
        return EntryKeys{id(ItemKey::kind),
                         id(ItemKey::amount),
                         id(ItemKey::taxBool),
                         id(ItemKey::taxTag),
                         id(ItemKey::taxPerecent),
                         id(ItemKey::taxFee),
                         id(ItemKey::taxFeeGet),
                         id(ItemKey::taxFeePay),
                         id(ItemKey::incomeWith),
                         id(ItemKey::incomeWithout),
                         id(ItemKey::expenseWith),
                         id(ItemKey::expenseWithout),
                         id(ItemKey::finalAmount),
                         id(ItemKey::finalAmountWith),
                         id(ItemKey::finalAmountWithout),
                         id(ItemKey::image),
                         id(ItemKey::date),
                         id(ItemKey::additionalDate1),
                         id(ItemKey::additionalDate2),
                         id(ItemKey::additionalDate3),
                         id(ItemKey::title),
                         id(ItemKey::number),
                         id(ItemKey::group),
                         id(ItemKey::account),
                         id(ItemKey::accountNumber),
                         id(ItemKey::comment),
                         id(ItemKey::misc1),
                         id(ItemKey::misc3),
                         id(ItemKey::misc6)};
    }();
    return keys;
}

ConfiguredRates ConfiguredRates::fromSettings(const Settings &settings)
{
    ConfiguredRates result;
    for (int i = 0; i < 3; ++i) {
        // An unset rate leaves its slot empty instead of closing the gap, so the second rate keeps
        // tag 2 even when the first is missing.
        if (!settings.contains(rateKeys[i]))
            continue;
        const float rate = settings.floatForKey(rateKeys[i]);
        if (rate > 0.0f)
            result.rates[size_t(i)] = rate;
    }
    return result;
}

ConfiguredRates ConfiguredRates::of(std::optional<float> r1, std::optional<float> r2,
                                    std::optional<float> r3)
{
    ConfiguredRates result;
    result.rates = {r1, r2, r3};
    for (std::optional<float> &rate : result.rates) {
        // Negated rather than written as `<= 0`, so that NaN is dropped as well.
        if (rate && !(*rate > 0.0f))
            rate.reset();
    }
    return result;
}

int ConfiguredRates::tagFor(float rate) const
{
    for (int i = 0; i < 3; ++i) {
        if (rates[size_t(i)] && *rates[size_t(i)] == rate)
            return i + 1;
    }
    return 0;
}

// Both sides become whole hundredths: 0.07 × 100 gives 7.000000000000001, which rounds to 700 like
// a configured 7, while 7.01 gives 701 and misses it.
int ConfiguredRates::tagForHundredths(double percent) const
{
    // Fractions of 1 times 100 miss the configured rate in binary (0.15 × 100 ≠ 15).
    const double hundredths = std::round(percent * 100.0);
    for (int i = 0; i < 3; ++i) {
        if (rates[size_t(i)] && std::round(double(*rates[size_t(i)]) * 100.0) == hundredths)
            return i + 1;
    }
    return 0;
}

std::optional<float> ConfiguredRates::rateOf(qint64 tag) const
{
    // Tags such as the preview's 4 (steuerfrei) and 5 (nicht steuerbar) have no rate; the test
    // also keeps the array index in range.
    if (tag < 1 || tag > 3)
        return std::nullopt;
    return rates[size_t(tag - 1)];
}

namespace ImportMath {

std::shared_ptr<Item> newEntry()
{
    static const Item prototype;
    auto item = std::make_shared<Item>(Record::Empty{});
    item->setProperties(prototype.properties());
    const EntryKeys &k = EntryKeys::ids();
    const Value now = Value::now();
    // The prototype dates from the first call, so its dates are replaced; one shared `now` keeps
    // all four equal.
    for (const EntryKeys::Id key : {k.date, k.additionalDate1, k.additionalDate2, k.additionalDate3})
        item->properties().set(key, now);
    return item;
}

// 119 at 19 %: 11900 / 119 = 100 net, leaving 19 VAT. A negative gross gives a negative VAT.
float vatOf(float gross, float rate)
{
    const float scaled = gross * 100.0f;
    const float divisor = 100.0f + rate;
    const float net = scaled / divisor;
    return gross - net;
}

void writeAmountFields(Item &item, float signedAmount, bool withVat, float rate)
{
    // An amount of 0 counts as income here.
    writeAmountFields(item, signedAmount, withVat, rate, signedAmount < 0.0f);
}

// An expense of -119 at 19 % has gross 119 and VAT 19: taxFeeGet 19, expenseWith -119,
// expenseWithout -100. An income of -119 has VAT -19, so incomeWithout is -119 + 19 = -100. The
// columns of the other kind are set to 0, which also clears values from an earlier call.
void writeAmountFields(Item &item, float signedAmount, bool withVat, float rate, bool expense)
{
    // One value per image, shared by every entry that shows it.
    static const Value images[4] = {Value::image(QStringLiteral("miniItemGreen")),
                                    Value::image(QStringLiteral("miniItemGreenTax")),
                                    Value::image(QStringLiteral("miniItemRed")),
                                    Value::image(QStringLiteral("miniItemRedTax"))};
    const EntryKeys &k = EntryKeys::ids();
    const float a = signedAmount;
    const float gross = expense ? -a : a;
    const float v = withVat ? vatOf(gross, rate) : 0.0f;
    ImportFields::setFloat(item, k.taxFee, v);
    ImportFields::setFloat(item, k.taxFeeGet, expense ? v : 0.0f);
    ImportFields::setFloat(item, k.taxFeePay, expense ? 0.0f : v);
    ImportFields::setFloat(item, k.incomeWith, expense ? 0.0f : a);
    ImportFields::setFloat(item, k.incomeWithout, expense ? 0.0f : a - v);
    ImportFields::setFloat(item, k.expenseWith, expense ? a : 0.0f);
    ImportFields::setFloat(item, k.expenseWithout, expense ? a + v : 0.0f);
    ImportFields::setFloat(item, k.finalAmount, a);
    ImportFields::setFloat(item, k.finalAmountWith, a);
    ImportFields::setFloat(item, k.finalAmountWithout, expense ? a + v : a - v);
    // The index follows the order of `images`: an expense with VAT is 2 + 1, the red one with tax.
    item.properties().set(k.image, images[(expense ? 2 : 0) + (withVat ? 1 : 0)]);
}

} // namespace ImportMath
