/*
 * Works out the calculator's two results without keeping any state: sharePercent supplies the
 * percentage that share applies, while netToGross takes its rate from the entry's tag.
 */
#include "entries/amountsplit.h"

#include "model/item.h"
#include "model/recordkeys.h"

#include <QVariant>

// Built without contraction of multiply and add, like the VAT calculation.

namespace AmountSplit {

std::optional<float> sharePercent(qint64 choice, const QVariant &custom)
{
    switch (choice) {
    case 1:
        return 50.0f;
    case 2:
        if (custom.typeId() == QMetaType::QString)
            return VatCalculation::parseSum(custom.toString());
        // A share that was never set counts as 0 percent, whereas an unreadable text gives no
        // percentage at all.
        if (!custom.isValid())
            return 0.0f;
        return custom.toFloat();
    default:
        return 25.0f;
    }
}

float share(float amount, float percent)
{
    const float hundredth = amount / 100.0f;
    return hundredth * percent;
}

Gross netToGross(const QString &netText, const Item &item, const VatRates &rates)
{
    const qint64 tag = item.integerValue(ItemKey::taxTag);
    if (!item.boolValue(ItemKey::taxBool) || tag == 0)
        return {0.0f, Refusal::MissingRate};
    // The tag is checked before the text, so a rate problem is reported even when the text is
    // unreadable too.
    if (tag < 1 || tag > 3)
        return {0.0f, Refusal::PointlessRate};
    const std::optional<float> net = VatCalculation::parseSum(netText);
    if (!net)
        return {0.0f, Refusal::NotANumber};
    const float v = *net;
    const float hundredth = v / 100.0f;
    // A net of 200 at a rate of 19 gives a hundredth of 2, a vat of 38 and a gross sum of 238.
    const float vat = hundredth * rates.forTag(tag);
    return {v + vat, Refusal::None};
}

} // namespace AmountSplit
