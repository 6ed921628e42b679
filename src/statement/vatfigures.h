#pragma once

#include "foundation/centsum.h"
#include "model/item.h"

#include <QList>
#include <QString>

#include <array>
#include <vector>

class Settings;

// The VAT figures of one period and the sums its statement prints, from one pass over its
// entries in stored order. Amounts are single precision in the records; every figure and total
// adds each entry's amounts as its line prints them, rounded to the cent, in whole cents: a
// figure is the exact sum rounded once, a base plus its tax is the gross of the same entries,
// and the balance is the sum of the tax figures shown above it.
class VatFigures
{
public:
    // The eleven figures, in the order they are published.
    enum Figure {
        SteuerfreieUmsaetze,
        Tax1Sum,
        Tax2Sum,
        Tax3Sum,
        Tax1Amount,
        Tax2Amount,
        Tax3Amount,
        NichtSteuerbar,
        AbziehbareBetraege,
        AbziehbareBetraegeSteuerAmount,
        Saldo,
        FigureCount
    };

    // All of the period's entries, whatever the entries table shows.
    static VatFigures compute(const QList<ItemPtr> &items);
    // The same from the entries' dictionaries, as a job copies them.
    static VatFigures computeValues(const std::vector<Properties> &entries);

    double figure(Figure figure) const { return CentSum::fromCents(m_figures.at(figure)); }
    qint64 figureCents(Figure figure) const { return m_figures.at(figure); }
    // The name of a figure's field; its setting is "tab-" followed by it.
    static QString fieldName(Figure figure);
    static QString settingsKey(Figure figure);

    // Stores the eleven figures in the settings ("tab-…"), from where the hand-off reads them.
    void publish(Settings &settings) const;
    // The figures stored last.
    static VatFigures fromSettings(const Settings &settings);

    // Per tax tag 1 to 5 (index 0 unused), over entries that carry VAT.
    double netIncome(int tag) const { return m_netIncome.at(tag).value(); }
    double outputVat(int tag) const { return m_outputVat.at(tag).value(); }
    double inputVat(int tag) const { return m_inputVat.at(tag).value(); }
    qint64 outputVatCents(int tag) const { return m_outputVat.at(tag).inCents(); }
    qint64 inputVatCents(int tag) const { return m_inputVat.at(tag).inCents(); }

    // Totals over every entry, each entry's amount rounded to the cent as its line shows it:
    // gross and net income, gross and net expenses (negative), output VAT TP, input VAT TG,
    // unpaid gross and net. Each is a whole number of cents. An entry's VAT is what its gross
    // and net amounts show: gross less net, in cents.
    double incomeWith() const { return m_incomeWith.value(); }
    double incomeWithout() const { return m_incomeWithout.value(); }
    double expenseWith() const { return m_expenseWith.value(); }
    double expenseWithout() const { return m_expenseWithout.value(); }
    double taxFeePay() const { return m_taxFeePay.value(); }
    double taxFeeGet() const { return m_taxFeeGet.value(); }
    double openWith() const { return m_openWith.value(); }
    double openWithout() const { return m_openWithout.value(); }

private:
    // One entry into the sums; `keys` are the interned keys read, in the order of the .cpp.
    void add(const Properties &entry, const Properties::KeyId *keys);
    // The eleven figures from the sums.
    void finish();

    std::array<qint64, FigureCount> m_figures{};
    std::array<CentSum, 6> m_netIncome{};
    std::array<CentSum, 6> m_outputVat{};
    std::array<CentSum, 6> m_inputVat{};
    std::array<CentSum, 6> m_grossExpenses{};
    CentSum m_incomeWith;
    CentSum m_incomeWithout;
    CentSum m_expenseWith;
    CentSum m_expenseWithout;
    CentSum m_taxFeePay;
    CentSum m_taxFeeGet;
    CentSum m_openWith;
    CentSum m_openWithout;
};
