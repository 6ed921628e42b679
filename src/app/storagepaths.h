#pragma once

#include <QString>
#include <QStringList>

class Settings;

// The three storage folders (data, backups, documents), the path of the database archive and the
// checks of the folder choosers.
namespace StoragePaths {

inline const QString useCustomLocationKey = QStringLiteral("useCustomLocation");
inline const QString customLocationPathKey = QStringLiteral("customLocationPath");
inline const QString backupPathKey = QStringLiteral("prefsBackupPath");
inline const QString docPathKey = QStringLiteral("prefsDocPath");
inline const QString makeBackupKey = QStringLiteral("prefsMakeBackup");
inline const QString defaultDataFolderKey = QStringLiteral("defaultDataFolder");
inline const QString defaultDataPathKey = QStringLiteral("defaultDataPath");
inline const QString backupFor2015Key = QStringLiteral("backupFor2015");
// Every documents folder chosen in this installation, as a list of texts: receipts copied into
// an earlier one stay the user's own after the folder setting changes.
inline const QString chosenDocFoldersKey = QStringLiteral("prefsDocPathsChosen");

inline const QString databaseFileName = QStringLiteral("Kolvar.kvdb4");
// The lock beside the database, held by the one program that writes it.
inline const QString lockFileName = databaseFileName + QStringLiteral(".lock");
inline const QString pre2015CopyName = QStringLiteral("Kolvar_pre_2015_Backup.kvdb4");

// The alert shown when the data folder is missing.
inline const char *missingFolderTitle = "Warnung!";
inline const char *missingFolderText =
    "Der Speicherort für die Kolvar Datenbank ist nicht vorhanden oder erreichbar. Solltest du "
    "einen eigenen angegeben haben, so überprüfe bitte, dass dieser gemounted ist und du die "
    "nötigen Zugriffrechte besitzt.";

struct DataPath
{
    QString folder;
    QString archivePath;
    bool folderExists = false;
};

// Computes the archive's path with its side effects: creates the default data folder, records
// the folder and path in the settings and makes the one-time pre-2015 copy. The caller switches
// saving off and shows the alert when the folder is missing.
DataPath pathForDataFile(Settings &settings);
// The same path as the settings name it now, without any side effect: for a look at a folder
// the user has not confirmed yet.
DataPath dataPathOf(const Settings &settings);

// The default data folder ("~/.local/share/Kolvar/").
QString defaultDataFolder();
// The backup and documents folders the first start writes.
QString defaultBackupFolder();
QString defaultDocumentsFolder();

// The documents folders whose files are the user's own: the one set now and every one chosen
// before in this installation. Paths from data are used only inside one of them.
QStringList documentsFolders(const Settings &settings);
// Adds `folder` to the documents folders chosen in this installation (once).
void rememberDocumentsFolder(Settings &settings, const QString &folder);
// An installation that has no record yet starts one with the default documents folder and the
// one set now, the folders its earlier receipts lie in.
void startDocumentsFolderRecord(Settings &settings);

enum class Chooser { Library, Backup, Documents };

// Checks a chosen folder against the other storage folders and writes the settings as the
// choosers do: the chosen path into the chooser's own key (a documents folder is remembered as
// well), or on a clash the further change while the own key keeps the folder it had: an empty
// folder setting would leave the program without one. Returns the text of the "Fehler!" alert,
// or an empty text when the folder was taken.
// Folders are compared in cleaned, absolute form, and a backup folder inside the data or the
// documents folder is refused as well, as each backup would then hold all earlier ones.
QString chooseFolder(Chooser chooser, const QString &chosenPath, Settings &settings);

// Whether `inner` is `outer` or lies inside it (cleaned, absolute paths).
bool isSameOrInside(const QString &inner, const QString &outer);

} // namespace StoragePaths
