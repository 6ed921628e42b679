/*
 * Answers a year export request with a fixed German message, whatever the arguments.
 */
#include "journal/journalpending.h"

#include <QObject>

namespace JournalPending {

QString writeYearFile(qint64, const YearPtr &, const QString &, Settings &)
{
    return QObject::tr("Dieses Exportformat ist in dieser Version noch nicht verfügbar.");
}

} // namespace JournalPending
