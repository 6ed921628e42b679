/*
 * Strips quotes from single cells; the view overload copies nothing, so its result needs the
 * caller's text to live on.
 */
#include "foundation/strippedcsv.h"

namespace StrippedCSV {

QString strippedCSVString(const QString &text)
{
    QString result = text;
    if (result.startsWith(QLatin1Char('"')))
        result.remove(0, 1);
    // A lone quote is already gone here, so it gives an empty text.
    if (result.endsWith(QLatin1Char('"')))
        result.chop(1);
    return result;
}

QStringView strippedCSVString(QStringView text)
{
    if (text.startsWith(QLatin1Char('"')))
        text = text.mid(1);
    if (text.endsWith(QLatin1Char('"')))
        text.chop(1);
    return text;
}

QString strippedIllegalString(const QString &text)
{
    QString result = strippedCSVString(text);
    result.remove(QLatin1Char(' '));
    result.remove(QLatin1Char('%'));
    return result;
}

} // namespace StrippedCSV
