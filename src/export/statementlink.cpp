#include "export/statementlink.h"

#include "statement/statementcontroller.h"

QString runStatementForExport(StatementController *statement)
{
    // The overview runs the statement first, so both files are new.
    return statement ? statement->exportString() : QString();
}
