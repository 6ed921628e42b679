/*
 * Sums up the cent shifts of an import in a single alert.
 */
#include "import/importnotices.h"

#include "platform/alerts.h"

void ImportNotices::showCentShifts(const QList<CentShift::Row> &rows)
{
    if (!rows.isEmpty())
        Alerts::current().run("Hinweis!", UiText::verbatim(CentShift::importHint(rows)), {"OK"});
}
