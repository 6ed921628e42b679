#include "foundation/amountreader.h"

#include "platform/boundvalue.h"
#include "platform/uitext.h"

#include <QLocale>

#include <cmath>

namespace AmountReader {

QString boundText()
{
    return QLocale(QLocale::German, QLocale::Germany).toString(double(maxCents) / 100.0, 'f', 2) +
           QStringLiteral(" €");
}

std::optional<double> checked(double number)
{
    if (!std::isfinite(number) || std::fabs(std::round(number * 100.0)) > double(maxCents))
        return std::nullopt;
    return number == 0.0 ? 0.0 : number;
}

Reading read(const QString &text)
{
    Reading reading;
    if (text.trimmed().isEmpty())
        return reading;
    const std::optional<double> number = BoundValue::parseNumber(text);
    if (!number)
        return reading;
    reading.amount = checked(*number);
    reading.tooLarge = !reading.amount;
    return reading;
}

float wholeCents(double amount)
{
    const double cents = std::round(double(float(amount)) * 100.0);
    return cents == 0.0 ? 0.0f : float(cents / 100.0);
}

QString tooLargeText(const QString &field)
{
    return UiText("%1 ist zu groß: Kolvar nimmt Beträge bis %2 an.").shown().arg(field,
                                                                                 boundText());
}

} // namespace AmountReader
