/*
 * Turns the text of a sum field and an entry's kind, VAT flag, tag and unpaid state into the
 * entry's stored amounts. calculateEntry leads: it remembers the entry's fields in the settings,
 * reads the text with parseSum and hands the float to calculate, which takes the rate from
 * VatRates and writes the derived values into the item. The rates are a snapshot, so a rate stored
 * later counts only once fromSettings is called again. sumText and exactSumText go the other way,
 * from a stored amount to text.
 */
#include "entries/vatcalculation.h"

#include "app/entrysettings.h"
#include "foundation/amountreader.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "platform/boundvalue.h"
#include "platform/settings.h"
#include "statement/amounttext.h"

#include <charconv>

// This file is built without contraction of multiply and add (see CMakeLists.txt): a fused step
// would round once where the stored amounts were rounded twice.

namespace {

// Keeps a rate that was never set apart from one set to 0, which lacksRate depends on.
std::optional<float> configuredRate(const Settings &settings, const QString &key)
{
    if (!settings.contains(key))
        return std::nullopt;
    return settings.floatForKey(key);
}

} // namespace

VatRates VatRates::fromSettings(const Settings &settings)
{
    return {configuredRate(settings, settingsKey(1)), configuredRate(settings, settingsKey(2)),
            configuredRate(settings, settingsKey(3))};
}

float VatRates::forTag(qint64 tag) const
{
    const std::optional<float> *rate = nullptr;
    switch (tag) {
    case 1:
        rate = &rate1;
        break;
    case 2:
        rate = &rate2;
        break;
    case 3:
        rate = &rate3;
        break;
    default:
        return 0.0f;
    }
    return rate->value_or(0.0f);
}

// A configured rate of 0 is not lacking; forTag returns 0 in both cases, so it cannot tell them
// apart.
bool VatRates::lacksRate(qint64 tag) const
{
    return (tag == 1 && !rate1) || (tag == 2 && !rate2) || (tag == 3 && !rate3);
}

QString VatRates::settingsKey(int tag)
{
    switch (tag) {
    case 1:
        return EntrySettings::rate1;
    case 2:
        return EntrySettings::rate2;
    case 3:
        return EntrySettings::rate3;
    default:
        return QString();
    }
}

bool VatRates::store(Settings &settings, int tag, const QString &text)
{
    const QString key = settingsKey(tag);
    if (key.isEmpty())
        return false;
    // Handled before parsing because parseSum reads an empty text as 0, which would store a rate
    // of 0 instead of removing the key.
    if (text.trimmed().isEmpty()) {
        settings.remove(key);
        return true;
    }
    const std::optional<float> rate = VatCalculation::parseSum(text);
    if (!rate || *rate < 0.0f)
        return false;
    settings.setFloat(key, *rate);
    return true;
}

namespace VatCalculation {

bool isCompensation(const Item &item)
{
    return item.text(ItemKey::accountNumber) == compensationAccountNumber;
}

std::optional<float> parseSum(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0.0f;
    const std::optional<double> amount = AmountReader::read(text).amount;
    if (!amount)
        return std::nullopt;
    return float(*amount);
}

namespace {

bool isEmptySum(const Value &amount)
{
    return amount.isNull() || (amount.isText() && amount.toString().trimmed().isEmpty());
}

} // namespace

QString sumText(const Value &amount)
{
    if (isEmptySum(amount))
        return QString();
    return AmountText::small(double(float(amount.floatValue())),
                             QLocale(QLocale::German, QLocale::Germany));
}

QString exactSumText(const Value &amount)
{
    if (isEmptySum(amount))
        return QString();
    // A float in its shortest fixed notation needs fewer than 64 characters, even for the smallest
    // values with some 45 decimals.
    char digits[64];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits,
                                            float(amount.floatValue()), std::chars_format::fixed);
    if (error != std::errc())
        return QString();
    return QString::fromLatin1(digits, end - digits).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The sum is gross and the VAT is taken out of it: 119 at 19 % gives a = 11900, b = 119, c = 100
// and t = 19. An income then stores 119 gross and 100 net, an expense -119 and -100; the VAT share
// is 19 for both.
bool calculate(Item &item, float sum, const VatRates &rates)
{
    if (isCompensation(item))
        return false;
    const qint64 kind = item.integerValue(ItemKey::kind);
    if (kind != 1 && kind != 2)
        return false;
    const bool withVat = item.boolValue(ItemKey::taxBool);
    const bool unpaid = item.boolValue(ItemKey::unpaidBool);
    // Without VAT the tag is not looked up, so a tag left from earlier has no effect.
    const float rate = withVat ? rates.forTag(item.integerValue(ItemKey::taxTag)) : 0.0f;

    // Each intermediate is its own float, so every step rounds to single precision.
    const float s = sum;
    const float a = s * 100.0f;
    const float b = 100.0f + rate;
    const float c = a / b;
    const float t = withVat ? s - c : 0.0f;
    // s − 2·s rather than −s: a sum of 0 gives +0, not −0.
    const float twice = s * 2.0f;
    const float negated = s - twice;
    const float expenseNet = withVat ? negated + t : negated;
    const float incomeNet = withVat ? s - t : s;

    const bool expense = kind == 1;
    const float gross = expense ? negated : s;
    const float net = expense ? expenseNet : incomeNet;
    const auto put = [&item](const QString &key, float value) {
        item.setValue(key, Value::fromFloat(value));
    };

    // Copies of one value each share its payload: no allocation per entry.
    static const Value images[2][2] = {{Value::image(QStringLiteral("miniItemGreen")),
                                        Value::image(QStringLiteral("miniItemGreenTax"))},
                                       {Value::image(QStringLiteral("miniItemRed")),
                                        Value::image(QStringLiteral("miniItemRedTax"))}};
    // Both flags index the table: row 0 is income, row 1 expense, and the second column is with
    // VAT.
    item.setValue(ItemKey::image, images[expense][withVat]);
    put(ItemKey::taxPerecent, withVat ? rate : 0.0f);
    if (!withVat)
        item.setValue(ItemKey::taxTag, Value::fromInt(0));
    put(ItemKey::taxFee, t);
    // The side that does not apply is written as 0, so an entry switched from expense to income
    // keeps no old expense amount.
    put(ItemKey::taxFeeGet, expense ? t : 0.0f);
    put(ItemKey::taxFeePay, expense ? 0.0f : t);
    put(ItemKey::incomeWith, expense ? 0.0f : s);
    put(ItemKey::incomeWithout, expense ? 0.0f : incomeNet);
    put(ItemKey::expenseWith, expense ? negated : 0.0f);
    put(ItemKey::expenseWithout, expense ? expenseNet : 0.0f);
    put(ItemKey::finalAmount, gross);
    put(ItemKey::finalAmountWith, gross);
    put(ItemKey::finalAmountWithout, net);
    // Both open amounts go to 0 for a paid entry, so recalculating after payment clears what was
    // open.
    put(ItemKey::openWith, unpaid ? gross : 0.0f);
    put(ItemKey::openWithout, unpaid ? net : 0.0f);
    return true;
}

WindowState calculateEntry(Item &item, const QString &sumText, const VatRates &rates,
                           Settings &settings)
{
    if (!sumText.isEmpty())
        settings.setBool(EntrySettings::allowCashBook, true);
    WindowState state;
    if (isCompensation(item)) {
        state.sumEnabled = false;
        return state;
    }
    // Must run before calculate, which resets the tag to 0 for an entry without VAT; the
    // remembered tag is the one the entry held.
    rememberSettings(item, settings);
    switch (item.integerValue(ItemKey::kind)) {
    case 1:
        state.sign = QStringLiteral("-");
        state.switchOn = false;
        break;
    case 2:
        state.sign = QStringLiteral("+");
        state.switchOn = true;
        break;
    // Kind 0 gives no sign and disables the sum field; calculate below writes nothing for it.
    case 0:
        state.sumEnabled = false;
        break;
    default:
        break;
    }
    calculate(item, parseSum(sumText).value_or(0.0f), rates);
    return state;
}

void rememberSettings(const Item &item, Settings &settings)
{
    // Removing the setting on a null value keeps an older entry's value from staying behind.
    const auto keep = [&](const QString &setting, const QString &key) {
        const Value value = item.value(key);
        if (value.isNull())
            settings.remove(setting);
        else
            settings.setValue(setting, value.toVariant());
    };
    keep(EntrySettings::rememberDate, ItemKey::date);
    keep(EntrySettings::rememberGroup, ItemKey::group);
    keep(EntrySettings::rememberAccount, ItemKey::account);
    keep(EntrySettings::rememberAccountNumber, ItemKey::accountNumber);
    settings.setBool(EntrySettings::rememberTaxBool, item.boolValue(ItemKey::taxBool));
    settings.setInteger(EntrySettings::rememberTaxTag, item.integerValue(ItemKey::taxTag));
    settings.setInteger(EntrySettings::rememberKind, item.integerValue(ItemKey::kind));
}

} // namespace VatCalculation
