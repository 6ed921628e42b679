/*
 * Lets the user bring an old database into the client list by hand. A tag picks a path to look at;
 * when a file lies there, the user may have it migrated or choose another one, otherwise only
 * choosing is offered. Both roads pass a path and the manual master data to
 * Migration::migrateWithPath, and the client it returns joins the clients controller only once the
 * error has been checked.
 */
#include "app/migrationcommands.h"

#include "app/commandsupport.h"
#include "app/controllertree.h"
#include "app/migration.h"
#include "platform/alerts.h"
#include "platform/panels.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

using namespace CommandSupport;

MigrationCommands::MigrationCommands(ControllerTree &controllers, QObject *parent)
    : QObject(parent)
    , m_controllers(controllers)
{}

void MigrationCommands::migrateWithTag(int tag)
{
    QString path;
    const char *hint = "";
    // The file name is appended without a separator, so the folder path has to end in a slash. A
    // tag outside 1 to 5 leaves the path empty and leads past the search to the question at the
    // end.
    if (tag >= 1 && tag <= 4)
        path = Paths::applicationSupportFolder() + Migration::singleFileName;
    else if (tag == 5)
        path =
            QDir(Paths::applicationSupportFolder()).filePath(QStringLiteral("../NivrasKolvar/")) +
            Migration::singleFileName;
    if (!path.isEmpty()) {
        // Resolves the ".." in the text alone: "/a/Kolvar/../NivrasKolvar/x" becomes
        // "/a/NivrasKolvar/x", even if the middle folder does not exist.
        path = QDir::cleanPath(path);
        hint = "Bitte unbedingt erst einmal die Hilfe/Anleitung zur Datenbank Migration lesen!";
    }
    Alerts::current().run("Datenbank Migration", hint, {"OK"});
    const char *afterwards =
        "Bitte denke daran, dass du manche Benutzer Einstellung anschließend erneut eingeben "
        "musst, da diese schlicht nicht in der Datenbank gespeichert werden.";
    // Existence is tested first because migrateWithPath makes a client and reports no error even
    // for a missing file.
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        const int answer = Alerts::current().run(
            "Datenbank gefunden!",
            UiText(QStringLiteral("Es wurde eine alte Datenbank gefunden. Kolvar kann jetzt "
                                  "versuchen, diese automatisch zu migrieren. Du kannst "
                                  "natürlich auch von Hand eine Datenbank (zum Beispiel aus "
                                  "einer Datensicherung) auswählen. ") +
                   QString::fromUtf8(afterwards)),
            {"Automatisch migrieren", "Von Hand auswählen …"});
        if (answer == Alerts::FirstButton) {
            const Migration::FileResult result =
                Migration::migrateWithPath(path, Migration::manualMasterData());
            if (!result.error.isEmpty())
                showError(
                    tr("Die alte Datenbank konnte nicht gelesen werden (%1).").arg(result.error));
            else
                m_controllers.clients()->addObject(result.value);
        } else if (answer == Alerts::SecondButton) {
            doTheManualMigration();
        }
        return;
    }
    const int answer = Alerts::current().run(
        "Fehler!",
        UiText(QStringLiteral("Es wurde keine alte Datenbank gefunden. Du kannst natürlich auch "
                              "von Hand eine Datenbank (zum Beispiel aus einer "
                              "Datensicherung) auswählen. ") +
               QString::fromUtf8(afterwards)),
        {"Alte Datenbank auswählen …", "Abbrechen"});
    if (answer == Alerts::FirstButton)
        doTheManualMigration();
}

void MigrationCommands::doTheManualMigration()
{
    OpenPanel panel;
    panel.title = "Kolvar Datenbank migrieren";
    panel.allowedExtensions = {QStringLiteral("kvdb"), QStringLiteral("mdb")};
    const QStringList paths = Panels::current().open(panel);
    if (paths.isEmpty())
        return;
    const Migration::FileResult result =
        Migration::migrateWithPath(paths.first(), Migration::manualMasterData());
    // A missing file leaves the error empty, so existence is tested as well. On either failure the
    // returned client is dropped without joining the list.
    if (!result.error.isEmpty() || !QFileInfo::exists(paths.first())) {
        // A file that holds nothing to migrate adds no empty client.
        showError(tr("Die Datei „%1“ ist keine alte Kolvar Datenbank.")
                      .arg(QFileInfo(paths.first()).fileName()));
        return;
    }
    m_controllers.clients()->addObject(result.value);
}
