#include "statement/vatfigures.h"

#include "model/recordkeys.h"
#include "platform/properties.h"
#include "platform/settings.h"

namespace {

// The keys read, interned once: a period of a busy year holds 100,000 entries, and comparing
// key ids is what keeps one pass over them short.
enum Slot {
    Kind,
    TaxBool,
    TaxTag,
    TaxFeeGet,
    ExpenseWith,
    TaxFeePay,
    IncomeWithout,
    IncomeWith,
    ExpenseWithout,
    OpenWith,
    OpenWithout,
    SlotCount
};

struct KeyIds
{
    std::array<Properties::KeyId, SlotCount> ids;
    KeyIds()
    {
        const QString *keys[SlotCount] = {&ItemKey::kind,          &ItemKey::taxBool,
                                          &ItemKey::taxTag,        &ItemKey::taxFeeGet,
                                          &ItemKey::expenseWith,   &ItemKey::taxFeePay,
                                          &ItemKey::incomeWithout, &ItemKey::incomeWith,
                                          &ItemKey::expenseWithout, &ItemKey::openWith,
                                          &ItemKey::openWithout};
        for (int slot = 0; slot < SlotCount; ++slot)
            ids[slot] = Properties::internKey(*keys[slot]);
    }
};

const char *const kFieldNames[VatFigures::FigureCount] = {"steuerfreieUmsaetzeField",
                                                          "tax1SumField",
                                                          "tax2SumField",
                                                          "tax3SumField",
                                                          "tax1AmountField",
                                                          "tax2AmountField",
                                                          "tax3AmountField",
                                                          "nichtSteuerbarField",
                                                          "abziehbareBetraegeField",
                                                          "abziehbareBetraegeSteuerAmountField",
                                                          "saldoField"};

const KeyIds &keyIds()
{
    static const KeyIds keys;
    return keys;
}

} // namespace

QString VatFigures::fieldName(Figure figure)
{
    return QString::fromLatin1(kFieldNames[figure]);
}

QString VatFigures::settingsKey(Figure figure)
{
    return QStringLiteral("tab-") + fieldName(figure);
}

// Inline in both passes below: a period of a busy year holds 100,000 entries.
inline void VatFigures::add(const Properties &properties, const Properties::KeyId *keys)
{
    std::array<const Value *, SlotCount> slots{};
    const qsizetype count = properties.size();
    for (qsizetype i = 0; i < count; ++i) {
        const Properties::KeyId id = properties.keyIdAt(i);
        for (int slot = 0; slot < SlotCount; ++slot) {
            if (keys[slot] == id) {
                slots[slot] = &properties.valueAt(i);
                break;
            }
        }
    }
    // Stored amounts are single precision; a missing key reads 0.
    auto amount = [&slots](Slot slot) {
        return slots[slot] ? double(float(slots[slot]->floatValue())) : 0.0;
    };
    m_incomeWith.add(amount(IncomeWith));
    m_incomeWithout.add(amount(IncomeWithout));
    m_expenseWith.add(amount(ExpenseWith));
    m_expenseWithout.add(amount(ExpenseWithout));
    m_taxFeePay.add(amount(TaxFeePay));
    m_taxFeeGet.add(amount(TaxFeeGet));
    m_openWith.add(amount(OpenWith));
    m_openWithout.add(amount(OpenWithout));

    if (!slots[TaxBool] || !slots[TaxBool]->boolValue())
        return;
    const qint64 tag = slots[TaxTag] ? slots[TaxTag]->integerValue() : 0;
    if (tag < 1 || tag > 5)
        return;
    const qint64 kind = slots[Kind] ? slots[Kind]->integerValue() : 0;
    if (kind == 1) {
        m_inputVat[tag] += amount(TaxFeeGet);
        m_grossExpenses[tag] += amount(ExpenseWith);
    } else {
        m_outputVat[tag] += amount(TaxFeePay);
        m_netIncome[tag] += amount(IncomeWithout);
    }
}

VatFigures VatFigures::compute(const QList<ItemPtr> &items)
{
    const Properties::KeyId *keys = keyIds().ids.data();
    VatFigures result;
    for (const ItemPtr &item : items) {
        if (item)
            result.add(item->properties(), keys);
    }
    result.finish();
    return result;
}

VatFigures VatFigures::computeValues(const std::vector<Properties> &entries)
{
    const Properties::KeyId *keys = keyIds().ids.data();
    VatFigures result;
    for (const Properties &entry : entries)
        result.add(entry, keys);
    result.finish();
    return result;
}

void VatFigures::finish()
{
    double inputVat = 0;
    double grossExpenses = 0;
    double outputVat = 0;
    for (int tag = 1; tag <= 5; ++tag) {
        inputVat += m_inputVat[tag];
        grossExpenses += m_grossExpenses[tag];
        outputVat += m_outputVat[tag];
    }
    auto &f = m_figures;
    f[SteuerfreieUmsaetze] = m_netIncome[4];
    f[Tax1Sum] = m_netIncome[1];
    f[Tax2Sum] = m_netIncome[2];
    f[Tax3Sum] = m_netIncome[3];
    f[Tax1Amount] = m_outputVat[1];
    f[Tax2Amount] = m_outputVat[2];
    f[Tax3Amount] = m_outputVat[3];
    f[NichtSteuerbar] = m_netIncome[5];
    // The expense total is negative; the deductible amount is its magnitude.
    f[AbziehbareBetraege] = grossExpenses + grossExpenses * -2;
    f[AbziehbareBetraegeSteuerAmount] = inputVat;
    f[Saldo] = outputVat - inputVat;
}

void VatFigures::publish(Settings &settings) const
{
    // Doubles: a float setting loses cents above 131,072.
    for (int figure = 0; figure < FigureCount; ++figure)
        settings.setDouble(settingsKey(Figure(figure)), m_figures.at(figure));
}

VatFigures VatFigures::fromSettings(const Settings &settings)
{
    VatFigures result;
    for (int figure = 0; figure < FigureCount; ++figure)
        result.m_figures[figure] = settings.doubleForKey(settingsKey(Figure(figure)));
    return result;
}
