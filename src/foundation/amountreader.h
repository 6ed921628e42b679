#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The one gate for every amount that enters Kolvar, typed into a field or read from an import
// file: it is a finite number of at most 9.999.999,99 € either way, or it is refused where it
// enters. A float keeps every whole euro up to 16.777.216, so an amount taken is stored within a
// cent shift of what was typed, and sums of any number of them stay finite.
namespace AmountReader {

// The largest magnitude of an amount, in cents: 9.999.999,99 €.
inline constexpr qint64 maxCents = 999'999'999;

// "9.999.999,99 €", for the texts that refuse a larger amount.
QString boundText();

// The amount a number read from a text or a file stands for: nothing when it is not finite or
// its magnitude, to the cent, is above the bound; -0 becomes 0.
std::optional<double> checked(double number);

// What a text typed into an amount field stands for.
struct Reading
{
    std::optional<double> amount; // the amount when the text is one (empty text: none)
    bool tooLarge = false;        // a number, but beyond the bound
};
// A typed text in the German form ("1.234,56", "-45,9") or with a decimal point; surrounding
// blanks are ignored. An empty text, a word or "1,2,3" is no number.
Reading read(const QString &text);

// The amount in whole cents, rounded as the entry window shows a stored sum: the float it is
// stored as, to the nearest cent, halves away from zero; never -0.
float wholeCents(double amount);

// "Der Übertrag ist zu groß: Kolvar nimmt Beträge bis 9.999.999,99 € an." for the field name
// with its article ("Der Übertrag", "Die Summe").
QString tooLargeText(const QString &field);

} // namespace AmountReader
