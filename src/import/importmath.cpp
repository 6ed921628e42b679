#include "import/importmath.h"

#include "model/item.h"
#include "model/recordkeys.h"
#include "platform/settings.h"

#include <cmath>

ConfiguredRates ConfiguredRates::fromSettings(const Settings &settings)
{
    ConfiguredRates result;
    for (int i = 0; i < 3; ++i) {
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
    const Value now = Value::now();
    for (const QString &key : {ItemKey::date, ItemKey::additionalDate1, ItemKey::additionalDate2,
                               ItemKey::additionalDate3})
        item->setValue(key, now);
    return item;
}

float vatOf(float gross, float rate)
{
    const float scaled = gross * 100.0f;
    const float divisor = 100.0f + rate;
    const float net = scaled / divisor;
    return gross - net;
}

void writeAmountFields(Item &item, float signedAmount, bool withVat, float rate)
{
    using namespace ItemKey;
    const bool expense = signedAmount < 0.0f;
    const float a = signedAmount;
    const float gross = expense ? -a : a;
    const float v = withVat ? vatOf(gross, rate) : 0.0f;
    ImportFields::setFloat(item, taxFee, v);
    ImportFields::setFloat(item, taxFeeGet, expense ? v : 0.0f);
    ImportFields::setFloat(item, taxFeePay, expense ? 0.0f : v);
    ImportFields::setFloat(item, incomeWith, expense ? 0.0f : a);
    ImportFields::setFloat(item, incomeWithout, expense ? 0.0f : a - v);
    ImportFields::setFloat(item, expenseWith, expense ? a : 0.0f);
    ImportFields::setFloat(item, expenseWithout, expense ? a + v : 0.0f);
    ImportFields::setFloat(item, finalAmount, a);
    ImportFields::setFloat(item, finalAmountWith, a);
    ImportFields::setFloat(item, finalAmountWithout, expense ? a + v : a - v);
    item.setValue(image, Value::image(expense ? (withVat ? QStringLiteral("miniItemRedTax")
                                                         : QStringLiteral("miniItemRed"))
                                              : (withVat ? QStringLiteral("miniItemGreenTax")
                                                         : QStringLiteral("miniItemGreen"))));
}

} // namespace ImportMath
