#include "shell/programinstall.h"

#include "app/kolvarappdelegate.h"
#include "attachments/attachmentsfeature.h"
#include "entries/addcontroller.h"
#include "entries/entriesfeature.h"
#include "export/exportfeature.h"
#include "import/importfeature.h"
#include "journal/journalfeature.h"
#include "ledgers/ledgersfeature.h"
#include "package/packagefeature.h"
#include "reports/reportsfeature.h"
#include "shell/mainwindow.h"
#include "shell/shellinstall.h"
#include "statement/statementcontroller.h"

AddController *installProgram(MainWindow &window, KolvarAppDelegate &delegate, Settings &settings)
{
    // Years, periods and entries: their controller lives beside the window, owned by it.
    auto *entries = new AddController(delegate.controllers(), settings, &window);
    installShell(window, delegate, *entries);
    installEntriesFeature(window, *entries);
    installLedgersFeature(window, delegate, *entries);
    installImportFeature(window, delegate);
    StatementController *statement = installStatementFeature(window, delegate);
    installExportFeature(window, delegate, *entries, statement);
    JournalController *journal = installJournalFeature(window, delegate.controllers(), settings);
    installPackageFeature(window, delegate.controllers(), settings, journal);
    installAttachmentsFeature(window, delegate, *entries);
    installReportsFeature(window, delegate.controllers(), settings);
    return entries;
}
