#pragma once

#include "platform/value.h"

#include <QDateTime>
#include <QString>

// The age of a date at `now` in whole years: "2 Jahre" and up; "1 Jahr" for anything younger
// than two years and for a date in the future. No date gives the empty text.
class QXDateToYearTransformer
{
public:
    static QString transformedValue(const Value &date, const QDateTime &now);

    // The largest n with date + n years <= now (negative for a date in the future).
    static int ageInYears(const QDateTime &date, const QDateTime &now);
};
