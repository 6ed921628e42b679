#pragma once

#include "entries/vatcalculation.h"

#include <QString>
#include <optional>

class Item;

// The entry window's calculator: a share of the gross sum, or the gross sum of a net amount.
// Both are worked in single precision, step by step, as the stored sums are.
namespace AmountSplit {

// The calculator's settings.
inline const QString modeKey = QStringLiteral("calculatorHelpIndex");       // 0 share, else net
inline const QString shareChoiceKey = QStringLiteral("selectedSplitIndex"); // 25 %, 50 %, own
inline const QString customShareKey = QStringLiteral("customSplitValue");

// The percentage chosen: 0 → 25, 1 → 50, 2 → the user's own (a number, or a German text; none
// when the text is no number), anything else 25.
std::optional<float> sharePercent(qint64 choice, const QVariant &custom);

// (amount ÷ 100) × percent.
float share(float amount, float percent);

enum class Refusal { None, NotANumber, MissingRate, PointlessRate };

struct Gross
{
    float value = 0;
    Refusal refusal = Refusal::None;
};

// The gross sum of the net amount typed, at the rate of the entry's tag (1 to 3). An entry
// without VAT or tag, a tag without a rate of its own, or a text that is no number is refused.
Gross netToGross(const QString &netText, const Item &item, const VatRates &rates);

} // namespace AmountSplit
