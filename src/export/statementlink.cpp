#include "export/statementlink.h"

#include "statement/statementcontroller.h"

bool runStatementForExport(StatementController *statement, QWidget *window,
                           const QString &previewPath, std::function<void(bool written)> done)
{
    if (!statement)
        return false;
    // The preview is the overview as the print sheet shows it: the same page and footer.
    statement->makeDocuments(true, std::move(done), window, previewPath);
    return true;
}
