#pragma once

#include "journal/yearreports.h"
#include "model/year.h"

#include <QByteArray>
#include <QString>

class QWidget;
class Settings;

// PENDING: the journal's uses of the export pieces that are merged later.
// Each function here names the piece it stands for and does nothing useful until then.
namespace JournalPending {

// Export: the year's CSV, CSV Mac, XML, workbook and DATEV batch; the German error text.
QString writeYearFile(qint64 kind, const YearPtr &year, const QString &path, Settings &settings);

} // namespace JournalPending
