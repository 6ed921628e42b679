#include "entries/centshift.h"

#include "foundation/amountreader.h"
#include "platform/uitext.h"
#include "statement/amounttext.h"

#include <algorithm>
#include <cmath>

namespace CentShift {

namespace {

// Below 2^17 a float is within 1/256 of every amount, so an amount of whole cents lists its own
// cents again; only amounts typed with finer digits could list otherwise, and those were never
// meant to the cent.
constexpr float exactBelow = 131072.0f;
constexpr int namedRows = 10;

} // namespace

std::optional<float> storedIfShifted(double amount)
{
    if (!std::isfinite(amount))
        return std::nullopt;
    const float stored = float(amount);
    // An amount beyond a float is no shift but no amount at all: the readers refuse it.
    if (!std::isfinite(stored) || std::fabs(stored) < exactBelow)
        return std::nullopt;
    if (AmountText::commaStringFromNumber(stored) == AmountText::commaStringFromNumber(amount))
        return std::nullopt;
    return stored;
}

QString noteForSum(const QString &sumText)
{
    if (sumText.trimmed().isEmpty())
        return QString();
    const std::optional<double> typed = AmountReader::read(sumText).amount;
    if (!typed)
        return QString();
    const std::optional<float> stored = storedIfShifted(*typed);
    if (!stored)
        return QString();
    return UiText("Gespeichert wird %1 €: Beträge ab 131.072 € speichert Kolvar nicht auf den "
                  "Cent genau.")
        .shown()
        .arg(AmountText::commaStringFromNumber(*stored));
}

void noteRead(Sources *sources, const Item &item, double read)
{
    if (sources && storedIfShifted(read))
        sources->insert(&item, read);
}

QString rowText(const Row &row)
{
    return row.label + QStringLiteral(": ") + AmountText::commaStringFromNumber(row.read) +
           QStringLiteral(" → ") + AmountText::commaStringFromNumber(row.stored);
}

QString importHint(const QList<Row> &rows)
{
    QStringList lines;
    for (const Row &row : rows.first(std::min<qsizetype>(rows.size(), namedRows)))
        lines << rowText(row);
    if (rows.size() > namedRows)
        lines << UiText("… und %1 weitere").shown().arg(rows.size() - namedRows);
    return UiText("Beträge ab 131.072 € speichert Kolvar nicht auf den Cent genau. Diese Beträge "
                  "wurden anders gespeichert, als sie in der Datei stehen:")
               .shown() +
           QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

} // namespace CentShift
