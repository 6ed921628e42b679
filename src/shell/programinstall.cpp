#include "shell/programinstall.h"

#include "app/kolvarappdelegate.h"
#include "attachments/attachmentcontrollers.h"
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

// The year and period windows of the entries refresh the attachment lists through their hidden
// refresh actions, and a copy made for a new entry goes again when that entry is cancelled.
void connectAttachments(AddController &entries, const AttachmentsFeature &attachments)
{
    QObject::connect(attachments.entry, &MyObjectDatei::copied, &entries,
                     &AddController::noteAttachmentCopy);
    const auto refresh = [&entries](const char *name, MyObjectFile *files) {
        if (QAction *action = entries.action(QString::fromLatin1(name)))
            QObject::connect(action, &QAction::triggered, files,
                             &MyObjectFile::changePropertiesAction);
    };
    refresh("changeFilesButton", attachments.periodFiles);
    refresh("changeYearFilesButton", attachments.yearFiles);
}

AddController *installProgram(MainWindow &window, KolvarAppDelegate &delegate, Settings &settings)
{
    // Years, periods and entries: their controller lives beside the window, owned by it.
    auto *entries = new AddController(delegate.controllers(), settings, &window);
    FeatureHost &host = window;
    installShell(window, delegate, *entries);
    installEntriesFeature(host, delegate, *entries);
    installLedgersFeature(host, delegate, *entries);
    installImportFeature(host, delegate.controllers(), delegate.fileOpener(), delegate.importers());
    StatementController *statement = installStatementFeature(host, delegate);
    entries->setExportController(installExportFeature(host, delegate, statement));
    JournalController *journal = installJournalFeature(host, delegate.controllers(), settings);
    installPackageFeature(host, delegate.controllers(), settings, journal);
    connectAttachments(*entries, installAttachmentsFeature(host, delegate));
    installReportsFeature(host, delegate.controllers(), settings);
    return entries;
}
