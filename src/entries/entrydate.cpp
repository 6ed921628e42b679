/*
 * Turns typed dates into QDate and back, a regular expression checking the shape and QDate the
 * calendar.
 */
#include "entries/entrydate.h"

#include <QRegularExpression>

namespace EntryDate {

std::optional<QDate> parse(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QStringView yearText = match.capturedView(3);
    int year = yearText.toInt();
    // The digits typed decide, not the value: "26" becomes 2026, while "0026" stays the year 26.
    if (yearText.size() == 2)
        year += 2000;
    const QDate date(year, match.capturedView(2).toInt(), match.capturedView(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString text(QDate date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace EntryDate
