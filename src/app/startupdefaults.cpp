/*
 * Fills the settings with default values and copies a client's master data into them. Groups of
 * one-time defaults are guarded by a flag of their own, while the values at the end of
 * applyInitDefaults() are written on every call. isFirstStartDue() and firstStart() share one more
 * flag for the first-start values and folders. mirrorClient() depends on no flag and overwrites
 * the values of the client mirrored before.
 */
#include "app/startupdefaults.h"

#include "app/database.h"
#include "app/fileopendispatcher.h"
#include "app/storagepaths.h"
#include "model/client.h"
#include "platform/settings.h"
#include "model/recordkeys.h"

#include <QDir>

namespace StartupDefaults {

namespace {

// Runs a group of writes once: while its flag is unset, the writes and then the flag.
template<typename Writes>
void once(Settings &settings, const QString &flag, Writes writes)
{
    if (settings.boolForKey(flag))
        return;
    writes();
    // The flag comes after the writes, so a group cut short runs again in full at the next call.
    settings.setBool(flag, true);
}

} // namespace

// Not guarded by a flag: a call overrides whatever was stored under these keys.
void resetUpdaterSettings(Settings &settings)
{
    settings.setBool(QStringLiteral("SUEnableAutomaticChecks"), false);
    settings.setBool(QStringLiteral("SUAllowsAutomaticUpdates"), false);
    settings.remove(QStringLiteral("SUSkippedVersion"));
}

void applyInitDefaults(Settings &s)
{
    // Settings that already carry this flag still get the later groups they lack. A write added to
    // an old group would not reach them; it needs a group with a new flag.
    once(s, QStringLiteral("updateTo4.0"), [&] {
        s.setBool(QStringLiteral("prefsAlwaysShowWelcomeSheet"), false);
        s.setBool(QStringLiteral("prefsAlwaysShowItemHelpDawer"), false);
        s.setBool(QStringLiteral("prefsAlwaysShowVoranmeldungHelpDawer"), false);
        s.setBool(QStringLiteral("prefsAlwaysShowYearHelpDawer"), false);
        s.setBool(QStringLiteral("prefsAlwaysShowTabHelpDawer"), false);
        s.setBool(QStringLiteral("prefsAlwaysShowReportsHelp"), true);
        s.setInteger(QStringLiteral("selectedReportsIndex"), 0);
        s.setInteger(QStringLiteral("prefsSelectedExportJournal"), 5);
        s.setInteger(QStringLiteral("prefsSelectedExportTab"), 5);
        s.setBool(QStringLiteral("prefsExportPrintWithList"), true);
        s.setBool(QStringLiteral("prefsPrintCustomReportsWithItems"), true);
        s.setString(QStringLiteral("prefsDefaultDATEVAccount"), QStringLiteral("1000"));
    });
    once(s, QStringLiteral("updateTo4.2"),
         [&] { s.setInteger(QStringLiteral("allowanceYearSplit"), 13); });
    once(s, QStringLiteral("updateTo4.2.1"), [&] {
        // Every chart the program brings numbers its accounts with four digits.
        s.setString(QStringLiteral("prefsDefaultDATEVLenght"), QStringLiteral("4"));
        const char *keys[] = {"3", "2", "5", "1", "47", "4"};
        // Key numbers start at 1: i = 0 stores "3" under prefsDefaultDATEVKey1, i = 4 stores "47"
        // under prefsDefaultDATEVKey5. The bound has to match the length of the array.
        for (int i = 0; i < 6; ++i)
            s.setString(QStringLiteral("prefsDefaultDATEVKey%1").arg(i + 1),
                        QString::fromLatin1(keys[i]));
    });
    once(s, QStringLiteral("updateTo5.0.7"), [&] {
        s.setString(QStringLiteral("prefsDefaultDATEVKey1EXPENSE"), QStringLiteral("9"));
        s.setString(QStringLiteral("prefsDefaultDATEVKey2EXPENSE"), QStringLiteral("8"));
        s.setString(QStringLiteral("prefsDefaultDATEVKey3EXPENSE"), QStringLiteral("7"));
    });
    // Outside once(), so state left by an earlier run is put back at every call.
    s.setBool(Database::saveAllowedKey, false);
    s.setBool(QStringLiteral("allowWindow"), false);
    s.setBool(FileOpenDispatcher::kolProActionKey, false);
    s.setString(FileOpenDispatcher::importFilePathKey, QString(QLatin1String("")));
    StoragePaths::startDocumentsFolderRecord(s);
}

bool isFirstStartDue(const Settings &settings)
{
    return !settings.boolForKey(QStringLiteral("5StartEver"));
}

// Some keys also appear in applyInitDefaults() with other values, such as prefsSelectedExportTab
// with 5 there and 2 here; when both are written, the later call decides.
void firstStart(Settings &s)
{
    for (const char *key : {"prefsAlwaysShowItemHelpDawer", "prefsAlwaysShowVoranmeldungHelpDawer",
                            "prefsAlwaysShowJournalHelpDawer", "prefsAlwaysShowTabHelpDawer",
                            "prefsAlwaysShowPrefsHelpDawer", "prefsAlwaysShowYearHelpDawer",
                            "prefsExportPrintWithList"})
        s.setBool(QString::fromLatin1(key), true);
    s.setInteger(QStringLiteral("prefsSelectedExportTab"), 2);
    s.setInteger(QStringLiteral("prefsSelectedExportJournal"), 2);
    s.setInteger(QStringLiteral("prefsTabSortOrder"), 0);
    s.setBool(QStringLiteral("prefsPrintUnshortened"), true);
    const QString documents = StoragePaths::defaultDocumentsFolder();
    const QString backups = StoragePaths::defaultBackupFolder();
    QDir().mkpath(documents);
    QDir().mkpath(backups);
    s.setString(StoragePaths::backupPathKey, backups);
    s.setString(StoragePaths::docPathKey, documents);
    StoragePaths::rememberDocumentsFolder(s, documents);
    // Set last, so isFirstStartDue() stays true until the writes above are through.
    s.setBool(QStringLiteral("5StartEver"), true);
}

void mirrorClient(const Client &client, Settings &settings)
{
    static const std::pair<const QString *, const QString *> keys[] = {
        {&ClientKey::company, &companyKey},
        {&ClientKey::taxNumber, &taxIdKey},
        {&ClientKey::elsterNumber, &elsterIdKey},
        {&ClientKey::taxationKind, &taxationKindKey},
        {&ClientKey::datevConsultantNumber, &datevConsultantNumberKey},
        {&ClientKey::datevClientNumber, &datevClientNumberKey},
    };
    for (const auto &[clientKey, settingsKey] : keys) {
        // Missing values are passed on too: when the next client has no tax number, the one
        // mirrored before must not stay behind.
        const Value value = client.value(*clientKey);
        // Stored with its own kind; a missing value removes the key.
        settings.setValue(*settingsKey, value.toVariant());
    }
    settings.synchronize();
}

} // namespace StartupDefaults
