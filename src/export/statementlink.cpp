#include "export/statementlink.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStatementLink, "kolvar.export")

QString runStatementForExport(ControllerTree &, Settings &)
{
    // The statement and the overview come from the statement subsystem; until it is linked here
    // no file is written, and the PDF and RTF kinds report the missing file.
    qCWarning(lcStatementLink) << "period statement not linked to the export";
    return QString();
}
