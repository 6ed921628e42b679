/*
 * Carries the archives between disk and the database in memory. A command checks the selection it
 * needs, asks for a path and passes it to ExchangeArchives; an empty path ends it without a
 * message, and an error text is shown. Client, year and period imports append through a
 * controller, while the database imports share replaceFromFile() and replaceDatabase(), and the
 * accounts import follows a similar sequence of its own. An import touches the data in memory only
 * after its file was read without error, and a replacing one only after the old state was kept on
 * disk.
 */
#include "app/exchangecommands.h"

#include "app/commandsupport.h"
#include "app/controllertree.h"
#include "app/database.h"
#include "app/exchangearchives.h"
#include "app/storagepaths.h"
#include "app/titlesuggestions.h"
#include "model/account.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/alerts.h"
#include "platform/localization.h"
#include "platform/ownerfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

using namespace CommandSupport;

namespace {
const char *const kSelectClient = "Bitte wähle zuerst einen Benutzer aus.";
const char *const kSelectYear = "Bitte wähle zuerst ein Jahr aus.";
} // namespace

// The four services are held by reference and must outlive this object. endOpenWork starts out
// empty, and the replacing imports then go on without asking.
ExchangeCommands::ExchangeCommands(Settings &settings, Database &database,
                                   ControllerTree &controllers, TitleSuggestions &titles,
                                   QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_database(database)
    , m_controllers(controllers)
    , m_titles(titles)
{}

// Takes an archive that is already encoded as a whole. Years and periods go around this method and
// straight to reportWrite(), because they are streamed into the file.
void ExchangeCommands::writeExport(const QString &path, const QByteArray &data)
{
    reportWrite(ExchangeArchives::writeFile(path, data));
}

// The write functions return an error text, so an empty string means success and shows nothing.
void ExchangeCommands::reportWrite(const QString &error)
{
    if (!error.isEmpty())
        showError(error);
}

void ExchangeCommands::exportClient()
{
    // The client is taken before the save panel opens, and this same one is encoded afterwards,
    // whatever is selected by then.
    const ClientPtr client = m_controllers.currentClient();
    if (refuseWithoutSelection(client, kSelectClient))
        return;
    const QString path =
        savePath("Kolvar Benutzer Exportieren", QStringLiteral("kvdbc"), tr("Kolvar Benutzer"));
    if (!path.isEmpty())
        writeExport(path, ExchangeArchives::encodeClient(client));
}

// Needs no selection and no safety copy, since the client is added to the list and replaces
// nothing.
void ExchangeCommands::importClient()
{
    const QString path = openPath("Kolvar Benutzer Importieren", QStringLiteral("kvdbc"));
    if (path.isEmpty())
        return;
    const auto read = ExchangeArchives::readClient(path);
    if (!read.ok()) {
        showError(read.error);
        return;
    }
    m_controllers.clients()->addObject(read.value);
}

// No selection is checked here, because the whole client list is encoded, in the state it has once
// the path is chosen.
void ExchangeCommands::exportDatabase()
{
    const QString path = savePath("Kolvar Datenbank exportieren", QStringLiteral("kvdb2015"),
                                  tr("Kolvar 2015 Datenbank"));
    if (!path.isEmpty())
        writeExport(path, ExchangeArchives::encodeDatabase(*m_database.clients()));
}

bool ExchangeCommands::confirmReplaceDatabase()
{
    // Only the first button confirms; every other answer counts as a refusal.
    return Alerts::current().run(
               "Achtung!",
               "Du bist dabei deine bestehende komplette Datenbank mit der zu importierenden zu "
               "ersetzen. Alle bestehenden Daten gehen dabei unwiederbringlich verloren. Möchtest "
               "du die Datenbank wirklich importieren?",
               {"Importieren …", "Abbrechen"}, AlertStyle::Warning) == Alerts::FirstButton;
}

// Returns an empty string when the copy was written. A caller must stop on any other result, or it
// would replace data that has no copy.
QString ExchangeCommands::writeSafetyCopy()
{
    // The database in memory is kept beside the archive first, so a replacing import that was a
    // mistake can be undone by hand.
    const StoragePaths::DataPath path = StoragePaths::pathForDataFile(m_settings);
    QString error;
    if (path.folderExists) {
        // The time goes down to the second, so imports made one after another get names of their
        // own. Hyphens stand in for the colons, which some file systems refuse in a file name.
        const QString copy = QDir(path.folder)
                                 .filePath(QStringLiteral("Kolvar_vor_Import_%1.kvdb4")
                                               .arg(QDateTime::currentDateTime().toString(
                                                   QStringLiteral("yyyy-MM-dd_HH-mm-ss"))));
        // Copies of earlier imports, written by an earlier version, are the user's alone too.
        OwnerFiles::restrictAll(path.folder, {QStringLiteral("Kolvar_vor_Import_*.kvdb4")});
        // The copy is encoded like a database export but carries the extension that
        // migrateFrom2014() asks for. Its reader accepts the current layout too, so that command
        // can bring the copy back.
        error = ExchangeArchives::writeOwnerFile(
            copy, ExchangeArchives::encodeDatabase(*m_database.clients()));
    } else {
        // An unreachable folder is an error like a failed write, so the import stops instead of
        // going on without a copy.
        error = tr("Der Speicherort der Datenbank ist nicht erreichbar.");
    }
    if (error.isEmpty())
        return error;
    return tr("Vor dem Import konnte keine Sicherungskopie der bestehenden Datenbank angelegt "
              "werden. Der Import wurde abgebrochen.\n\n%1")
        .arg(error);
}

// Expects open work to be ended already. Both ways of keeping the old state return on failure
// before the client list is touched.
void ExchangeCommands::replaceDatabase(const QList<ClientPtr> &clients)
{
    // A database that could not be read at start is kept as it was, beside the new one, in place
    // of the copy of the (empty) database in memory; then the imported data may be saved over it.
    const bool unreadable = m_database.isUnreadable();
    // The state was noted above because keeping the file may change it, while the save at the end
    // depends on how things stood before.
    if (unreadable) {
        const QString kept = m_database.keepUnreadableAndAllowSaving();
        // A text in `kept` is the reason for a failure; an empty one means the unreadable file was
        // kept.
        if (!kept.isEmpty()) {
            showError(tr("%1\n\nDer Import wurde abgebrochen.").arg(kept));
            return;
        }
    } else if (const QString error = writeSafetyCopy(); !error.isEmpty()) {
        showError(error);
        return;
    }
    // No return stands between beginReplacing() and endReplacing(), so the pair stays matched. A
    // new early exit in between would have to call endReplacing() too.
    m_database.beginReplacing();
    m_database.setClients(makeList<Client>(clients));
    // The old titles are dropped first, and the new ones are gathered after setClients(), so that
    // the current years are asked for with the imported list in place.
    m_titles.clear();
    m_titles.getTitles(m_controllers.currentYears());
    m_database.endReplacing();
    // Only the import over an unreadable database is saved at once; otherwise this method leaves
    // the saving to others.
    if (unreadable) {
        const Database::SaveResult saved = m_database.saveDataToDisk();
        if (saved.status != Database::SaveStatus::Saved && !saved.error.isEmpty())
            showError(
                tr("Die importierte Datenbank konnte nicht gesichert werden: %1").arg(saved.error));
    }
}

// The readers share one signature, so a plain function pointer is enough to tell the database
// imports apart.
void ExchangeCommands::replaceFromFile(const char *title, const QString &extension,
                                       Result<QList<ClientPtr>> (*read)(const QString &),
                                       const QString &missingText)
{
    if (!confirmReplaceDatabase())
        return;
    const QString path = openPath(title, extension);
    if (path.isEmpty())
        return;
    // Without a `missingText` this check is skipped, and a missing file is left to the error of
    // the reader.
    if (!missingText.isEmpty() && !QFileInfo::exists(path)) {
        showError(missingText);
        return;
    }
    // Reading comes before endOpenWork(), so a file that cannot be read leaves the user's open
    // entry alone. If the user then chooses to stay with the entry, the import ends without a
    // message.
    const auto clients = read(path);
    if (!clients.ok())
        showError(clients.error);
    else if (!endOpenWork || endOpenWork())
        replaceDatabase(clients.value);
}

void ExchangeCommands::importDatabase()
{
    replaceFromFile("Kolvar 2015 Datenbank importieren", QStringLiteral("kvdb2015"),
                    &ExchangeArchives::readDatabase);
}

void ExchangeCommands::migrateFrom2014()
{
    replaceFromFile("Kolvar Datenbank importieren", QStringLiteral("kvdb4"),
                    &ExchangeArchives::readOlderDatabase);
}

void ExchangeCommands::importSiblingDatabase()
{
    // The sibling edition keeps its database in a sandbox folder that has no counterpart
    // here; the user points to the file instead.
    replaceFromFile("Kolvar Pikko Datenbank auswählen", QStringLiteral("kpikkodb"),
                    &ExchangeArchives::readPikkoDatabase,
                    Localization::text(QStringLiteral("Es sind keine Kolvar Pikko Daten vorhanden.")));
}

void ExchangeCommands::exportYear()
{
    const RecordPtr year = m_controllers.years()->selectedObject();
    if (refuseWithoutSelection(year, kSelectYear))
        return;
    const QString path =
        savePath("Kolvar Jahr exportieren", QStringLiteral("kvdby"), tr("Kolvar 2015 Jahr"));
    // The controller hands out a general record. The cast is not checked at run time and relies on
    // the years controller holding nothing but years.
    if (!path.isEmpty())
        reportWrite(ExchangeArchives::writeYear(path, std::static_pointer_cast<Year>(year)));
}

void ExchangeCommands::importYear()
{
    // The year is added to the years of the current client, so without a client the command ends
    // before a file is asked for.
    if (refuseWithoutSelection(m_controllers.currentClient(), kSelectClient))
        return;
    const QString path = openPath("Kolvar Jahr importieren", QStringLiteral("kvdby"));
    if (path.isEmpty())
        return;
    const auto read = ExchangeArchives::readYear(path);
    if (!read.ok()) {
        showError(read.error);
        return;
    }
    m_controllers.years()->addObject(read.value);
}

void ExchangeCommands::exportTab()
{
    const RecordPtr period = m_controllers.lists()->selectedObject();
    if (refuseWithoutSelection(period, "Bitte wähle zuerst eine Abrechnung aus."))
        return;
    const QString path = savePath("Kolvar Abrechnung exportieren", QStringLiteral("kvdbt"),
                                  tr("Kolvar 2015 Abrechnung"));
    if (!path.isEmpty())
        reportWrite(
            ExchangeArchives::writePeriod(path, std::static_pointer_cast<Thelist>(period)));
}

void ExchangeCommands::importTab()
{
    // A period needs a selected year to go into, just as a year needs a client.
    if (refuseWithoutSelection(m_controllers.years()->selectedObject(), kSelectYear))
        return;
    const QString path = openPath("Kolvar Abrechnung importieren", QStringLiteral("kvdbt"));
    if (path.isEmpty())
        return;
    const auto read = ExchangeArchives::readPeriod(path);
    if (!read.ok()) {
        showError(read.error);
        return;
    }
    m_controllers.lists()->addObject(read.value);
}

void ExchangeCommands::exportAccounts()
{
    const ClientPtr client = m_controllers.currentClient();
    if (refuseWithoutSelection(client, kSelectClient))
        return;
    const QString path =
        savePath("Kolvar Konten exportieren", QStringLiteral("kmdb"), tr("Kolvar 2015 Konten"));
    if (path.isEmpty())
        return;
    // A client without an account list is exported as an empty list, not refused.
    const QList<AccountPtr> accounts =
        client->accounts() ? *client->accounts() : QList<AccountPtr>();
    writeExport(path, ExchangeArchives::encodeAccounts(accounts));
}

// The steps run from harmless to final: confirm, choose, read, end open work, copy, replace. Each
// can stop the import, and the accounts change only in the last one.
void ExchangeCommands::importAccounts()
{
    const ClientPtr client = m_controllers.currentClient();
    if (refuseWithoutSelection(client, kSelectClient))
        return;
    const int answer = Alerts::current().run(
        "Achtung!",
        "Du bist dabei deine bestehenden Konten mit den zu importierenden zu ersetzen. Alle "
        "bestehenden Konten gehen dabei unwiederbringlich verloren.\n\nEtwaige bestehende "
        "Zuordnungen in vorhandenen Abrechnungen bleiben davon unberührt. Bitte denke daran, dass "
        "diese Aktion auswirkung auf die Berichte (Gewinnermittlung) hat und deswegen nur "
        "erfolgen sollte, wenn alle benötigten Berichte mit dem alten Kontenrahmen bereits "
        "erstellt wurden.\n\nMöchtest du die Konten wirklich importieren?",
        {"Importieren …", "Abbrechen"}, AlertStyle::Warning);
    if (answer != Alerts::FirstButton)
        return;
    const QString path = openPath("Kolvar Konten Importieren", QStringLiteral("kmdb"));
    if (path.isEmpty())
        return;
    const auto read = ExchangeArchives::readAccounts(path);
    if (!read.ok()) {
        showError(read.error);
        return;
    }
    // An entry being typed is ended first, so the safety copy holds no draft.
    if (endOpenWork && !endOpenWork())
        return;
    // The copy holds the whole database, although only one client's accounts are replaced. It has
    // to be written before setAccounts(), while the old accounts are still in memory.
    const QString error = writeSafetyCopy();
    if (!error.isEmpty()) {
        showError(error);
        return;
    }
    // The accounts go to the client taken at the start, the one that was selected when the user
    // confirmed.
    client->setAccounts(makeList<Account>(read.value));
}
