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
#include "package/packagecontroller.h"
#include "package/packagefeature.h"
#include "reports/reportsfeature.h"
#include "shell/mainwindow.h"
#include "shell/shellinstall.h"
#include "statement/statementcontroller.h"

#include <QPointer>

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
    PackageController *package =
        installPackageFeature(host, delegate.controllers(), settings, journal);
    // A package under way is asked about at Strg+Q and given up at every ending, so no half
    // package stays on the desktop; a database replaced meanwhile leaves it alone (it works on
    // its own copy of the year).
    delegate.addEndingQuestion([package = QPointer<PackageController>(package)] {
        return !package || package->mayEnd();
    });
    delegate.addEndingStep([package = QPointer<PackageController>(package)] {
        if (package)
            package->abandon();
    });
    connectAttachments(*entries, installAttachmentsFeature(host, delegate));
    installReportsFeature(host, delegate.controllers(), settings);
    return entries;
}
