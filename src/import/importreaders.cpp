#include "import/importreaders.h"

#include <QVarLengthArray>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace ImportReaders {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// What may stand between the digits of an amount: decimal marks, group marks and blanks.
bool isSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(' ')
           || c == QLatin1Char('\'') || c == QChar(0x00A0) || c == QChar(0x202F)
           || c == QChar(0x2009);
}

} // namespace

std::optional<double> parsedDecimalNumberfromString(QStringView text)
{
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return std::nullopt;
    const bool negative = text.left(first).contains(QLatin1Char('-'))
                          || text.mid(last + 1).contains(QLatin1Char('-'));

    // The runs of other characters between the digits, each with where it ends.
    struct Run
    {
        QStringView text;
        qsizetype end;
    };
    QVarLengthArray<Run, 8> runs;
    for (qsizetype i = first; i <= last;) {
        if (isDigit(text[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (!isDigit(text[i])) {
            // Only marks and blanks part digits: "1e39" or "12x5" is no amount written by hand.
            if (!isSeparator(text[i]))
                return std::nullopt;
            ++i;
        }
        runs.append({text.mid(start, i - start), i});
    }
    // The last run is the decimal mark unless another run is the same text.
    qsizetype decimalEnd = -1; // the decimal mark's run ends here
    if (!runs.isEmpty()) {
        const Run &mark = runs.last();
        const auto occurrences = std::count_if(runs.cbegin(), runs.cend(), [&](const Run &run) {
            return run.text == mark.text;
        });
        if (occurrences == 1)
            decimalEnd = mark.end;
        // "1.190" groups thousands, as the entry window reads it: one "." followed by exactly
        // three digits, after one to three digits. With a leading 0 ("0.190") it could only be a
        // decimal in English notation, which a German file would not write: refused, not guessed.
        const qsizetype before = mark.end - mark.text.size() - first;
        if (runs.size() == 1 && mark.text == QLatin1StringView(".") && last - mark.end + 1 == 3
            && before >= 1 && before <= 3) {
            if (text[first] == QLatin1Char('0'))
                return std::nullopt;
            decimalEnd = -1;
        }
        // Every other run groups thousands: the digits after it up to the next run (or the end)
        // are three, so "1,2,3" or "1.234.56" is refused rather than read as 123 or 123456.
        for (qsizetype r = 0; r < runs.size(); ++r) {
            if (runs[r].end == decimalEnd)
                continue;
            const qsizetype groupEnd =
                r + 1 < runs.size() ? runs[r + 1].end - runs[r + 1].text.size() : last + 1;
            if (groupEnd - runs[r].end != 3)
                return std::nullopt;
        }
    }
    QVarLengthArray<char, 64> number;
    number.reserve(last - first + 3);
    if (negative)
        number.append('-');
    for (qsizetype i = first; i <= last; ++i) {
        if (i == decimalEnd)
            number.append('.');
        if (isDigit(text[i]))
            number.append(char(text[i].unicode()));
    }
    double value = 0.0;
    const auto result = std::from_chars(number.constData(), number.constData() + number.size(), value);
    // More digits than a double holds are still a number, one no amount can be.
    if (result.ec == std::errc::result_out_of_range)
        return negative ? -HUGE_VAL : HUGE_VAL;
    if (result.ec != std::errc())
        return std::nullopt;
    return value == 0.0 ? 0.0 : value;
}

std::optional<float> rateFromText(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0f;
    qsizetype i = 0;
    QVarLengthArray<char, 64> number;
    if (trimmed[i] == QLatin1Char('+') || trimmed[i] == QLatin1Char('-')) {
        if (trimmed[i] == QLatin1Char('-'))
            number.append('-');
        ++i;
    }
    bool digits = false;
    while (i < trimmed.size() && isDigit(trimmed[i])) {
        number.append(char(trimmed[i++].unicode()));
        digits = true;
    }
    if (i < trimmed.size() && trimmed[i] == QLatin1Char('.')) {
        number.append('.');
        ++i;
        while (i < trimmed.size() && isDigit(trimmed[i])) {
            number.append(char(trimmed[i++].unicode()));
            digits = true;
        }
    } else if (digits && i < trimmed.size() && trimmed[i] == QLatin1Char(',')) {
        // A German decimal comma: only a fraction of zeros leaves the whole part right.
        ++i;
        while (i < trimmed.size() && isDigit(trimmed[i])) {
            if (trimmed[i] != QLatin1Char('0'))
                return std::nullopt;
            ++i;
        }
    }
    if (!digits)
        return std::nullopt;
    float value = 0.0f;
    const auto result = std::from_chars(number.constData(), number.constData() + number.size(), value);
    if (result.ec != std::errc())
        return std::nullopt;
    return value;
}

std::optional<QDate> parsedDateFromString(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    QStringView pieces[3];
    int pieceCount = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= trimmed.size(); ++i) {
        if (i == trimmed.size() || !isDigit(trimmed[i])) {
            pieces[pieceCount++] = trimmed.mid(start, i - start);
            start = i + 1;
            if (pieceCount == 3)
                break;
        }
    }
    if (pieceCount < 3)
        return std::nullopt;
    int numbers[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        // Longer groups are no part of a date and would overflow.
        if (pieces[k].size() > 4)
            return std::nullopt;
        for (QChar c : pieces[k])
            numbers[k] = numbers[k] * 10 + (c.unicode() - '0');
    }
    int year, month, day;
    qsizetype yearDigits;
    if (numbers[0] > 31) {
        year = numbers[0], month = numbers[1], day = numbers[2];
        yearDigits = pieces[0].size();
    } else if (numbers[1] > 12) {
        year = numbers[2], month = numbers[0], day = numbers[1];
        yearDigits = pieces[2].size();
    } else {
        year = numbers[2], month = numbers[1], day = numbers[0];
        yearDigits = pieces[2].size();
    }
    if (yearDigits == 0)
        return std::nullopt;
    if (yearDigits <= 2)
        year += 2000;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace ImportReaders
