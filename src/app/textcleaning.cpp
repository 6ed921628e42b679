/*
 * Trims a string by moving two indexes inward from its ends while the code point there is
 * unassigned, then keeps what lies between.
 */
#include "app/textcleaning.h"

#include <QChar>

namespace TextCleaning {
namespace {

bool isGremlin(char32_t codePoint)
{
    return QChar::category(codePoint) == QChar::Other_NotAssigned;
}

} // namespace

QString zapGremlinsInString(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();

    while (begin < end) {
        const QChar first = text.at(begin);
        // The bound keeps a high surrogate in last place from reading past the text.
        if (first.isHighSurrogate() && begin + 1 < end && text.at(begin + 1).isLowSurrogate()) {
            if (!isGremlin(QChar::surrogateToUcs4(first, text.at(begin + 1))))
                break;
            begin += 2;
        } else {
            if (!isGremlin(first.unicode()))
                break;
            ++begin;
        }
    }

    // Stops at begin, so a text made up only of unassigned code points leaves an empty range and
    // gives an empty string.
    while (end > begin) {
        const QChar last = text.at(end - 1);
        if (last.isLowSurrogate() && end - 2 >= begin && text.at(end - 2).isHighSurrogate()) {
            if (!isGremlin(QChar::surrogateToUcs4(text.at(end - 2), last)))
                break;
            end -= 2;
        } else {
            if (!isGremlin(last.unicode()))
                break;
            --end;
        }
    }

    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

} // namespace TextCleaning
