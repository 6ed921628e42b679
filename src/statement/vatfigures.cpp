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
    // An entry's VAT in cents is what its two printed amounts differ by: the gross (net plus
    // VAT, exact in double) less the net, each rounded to the cent. Rounded on its own, the VAT
    // and the net may each take the other's half cent, and thousands of entries then drift off
    // their gross.
    const double incomeNet = amount(IncomeWithout);
    const double outputVat = amount(TaxFeePay);
    const qint64 incomeNetCents = CentSum::cents(incomeNet);
    const qint64 outputVatCents = CentSum::cents(incomeNet + outputVat) - incomeNetCents;
    const double expenseGross = amount(ExpenseWith);
    const double inputVat = amount(TaxFeeGet);
    const qint64 expenseGrossCents = CentSum::cents(expenseGross);
    const qint64 inputVatCents = CentSum::cents(expenseGross + inputVat) - expenseGrossCents;

    m_incomeWith.add(amount(IncomeWith));
    m_incomeWithout.add(incomeNet);
    m_expenseWith.add(expenseGross);
    m_expenseWithout.add(amount(ExpenseWithout));
    m_taxFeePay.addCents(outputVatCents);
    m_taxFeeGet.addCents(inputVatCents);
    m_openWith.add(amount(OpenWith));
    m_openWithout.add(amount(OpenWithout));

    if (!slots[TaxBool] || !slots[TaxBool]->boolValue())
        return;
    const qint64 tag = slots[TaxTag] ? slots[TaxTag]->integerValue() : 0;
    if (tag < 1 || tag > 5)
        return;
    const qint64 kind = slots[Kind] ? slots[Kind]->integerValue() : 0;
    if (kind == 1) {
        m_inputVat[tag].addCents(inputVatCents);
        m_grossExpenses[tag].addCents(expenseGrossCents);
    } else {
        m_outputVat[tag].addCents(outputVatCents);
        m_netIncome[tag].addCents(incomeNetCents);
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
    CentSum inputVat;
    CentSum grossExpenses;
    CentSum outputVat;
    for (int tag = 1; tag <= 5; ++tag) {
        inputVat += m_inputVat[tag];
        grossExpenses += m_grossExpenses[tag];
        outputVat += m_outputVat[tag];
    }
    auto &f = m_figures;
    f[SteuerfreieUmsaetze] = m_netIncome[4].inCents();
    f[Tax1Sum] = m_netIncome[1].inCents();
    f[Tax2Sum] = m_netIncome[2].inCents();
    f[Tax3Sum] = m_netIncome[3].inCents();
    f[Tax1Amount] = m_outputVat[1].inCents();
    f[Tax2Amount] = m_outputVat[2].inCents();
    f[Tax3Amount] = m_outputVat[3].inCents();
    f[NichtSteuerbar] = m_netIncome[5].inCents();
    // The expense total is negative; the deductible amount is its magnitude.
    f[AbziehbareBetraege] = (-grossExpenses).inCents();
    f[AbziehbareBetraegeSteuerAmount] = inputVat.inCents();
    // In whole cents, so the balance is the tax figures above it, added as they show.
    f[Saldo] = (outputVat - inputVat).inCents();
}

void VatFigures::publish(Settings &settings) const
{
    // Doubles: a float setting loses cents above 131,072.
    for (int index = 0; index < FigureCount; ++index)
        settings.setDouble(settingsKey(Figure(index)), figure(Figure(index)));
}

VatFigures VatFigures::fromSettings(const Settings &settings)
{
    VatFigures result;
    for (int figure = 0; figure < FigureCount; ++figure)
        result.m_figures[figure] = CentSum::cents(settings.doubleForKey(settingsKey(Figure(figure))));
    return result;
}
