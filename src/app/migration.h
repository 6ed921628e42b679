#pragma once

#include "platform/result.h"

#include "model/client.h"

#include <QString>

class Settings;

// Brings the books of the older program generation along: version-1 database files (one per
// client) become clients of the current database.
namespace Migration {

inline const QString doneKey = QStringLiteral("isMigration_4.0_done");
inline const QString setupDoneKey = QStringLiteral("isSetupDone");
inline const QString multipleAccountsKey = QStringLiteral("prefsUseMultipleAccounts");
inline const QString singleFileName = QStringLiteral("Kolvar_Version_1.mdb");
inline const QString accountsListName = QStringLiteral("Accounts.plist");

// The master data of a migrated client.
struct MasterData
{
    Value company = Value::text(QStringLiteral("Neue Firma"));
    Value taxNumber = Value::text(QString());
    Value elsterNumber = Value::text(QString());
    Value taxationKind = Value::fromInt(1);
};

// The master data the manual migration gives its client.
MasterData manualMasterData();

// The client is always made: a missing or unreadable file gives the master data only; the error
// says why the file could not be read (empty for a missing file).
using FileResult = Result<ClientPtr>;

// A new client with the master data and the books of a version-1 file.
FileResult migrateWithPath(const QString &path, const MasterData &masterData);

struct Result
{
    QList<ClientPtr> clients;
    QStringList problems; // files that could not be read
};

// The automatic migration: the clients of an installation of the older generation (one or
// several, by the settings), or one new client "Neue Firma" on a new installation.
Result doTheMigration(Settings &settings);

} // namespace Migration
