#pragma once

#include <QDateTime>
#include <QString>

// Dates in the date tests are written with their UTC offset, so every expectation names one
// instant and the wall-clock time the result must show in Berlin.
inline QDateTime at(const QString &iso)
{
    const QDateTime date = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!date.isValid())
        qFatal("bad date in test: %s", qPrintable(iso));
    return date;
}
