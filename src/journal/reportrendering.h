#pragma once

#include "journal/yearreports.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include "model/year.h"

class Settings;

// What a year report reads: the settings and the selection.
namespace ReportRendering {

// The HTML every report opens with; it opens the "font" element that the heads close.
QString prologue();

// What a report reads: the year, its periods in list order, the accounts, the settings and the
// currency sign chosen in the window, and today.
YearReports::Input input(const Settings &settings, const YearPtr &year,
                         const QList<ThelistPtr> &periods, const QList<AccountPtr> &accounts,
                         const QString &currencySign, const QDate &today);


} // namespace ReportRendering
