#pragma once

#include "entries/centshift.h"

#include <QList>

// What every import says once it has stored its rows.
namespace ImportNotices {

// The one "Hinweis!" naming the amounts stored a cent off; none without.
void showCentShifts(const QList<CentShift::Row> &rows);

} // namespace ImportNotices
