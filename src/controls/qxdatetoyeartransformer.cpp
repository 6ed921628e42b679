#include "controls/qxdatetoyeartransformer.h"

QString QXDateToYearTransformer::transformedValue(const Value &date, const QDateTime &now)
{
    const QDateTime dateTime = date.toDateTime();
    if (!dateTime.isValid() || !now.isValid())
        return QString();
    const int years = ageInYears(dateTime, now);
    return years > 1 ? QStringLiteral("%1 Jahre").arg(years) : QStringLiteral("1 Jahr");
}

int QXDateToYearTransformer::ageInYears(const QDateTime &date, const QDateTime &now)
{
    // The difference of the calendar years is the answer or one too many; adding years clamps
    // 29 February to the 28th in common years.
    int years = now.date().year() - date.date().year();
    if (date.addYears(years) > now)
        --years;
    return years;
}
