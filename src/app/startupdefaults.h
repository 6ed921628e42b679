#pragma once

#include <QString>

class Settings;
class Client;

// The settings the program writes once per installation behind version flags, at every start,
// and at the first start; and the current client's master data mirrored into the settings.
namespace StartupDefaults {

// The master data of the current client as the printing, VAT and export code reads it.
inline const QString companyKey = QStringLiteral("prefsCompany");
inline const QString taxIdKey = QStringLiteral("prefsTaxID");
inline const QString elsterIdKey = QStringLiteral("prefsELSTERID");
inline const QString taxationKindKey = QStringLiteral("prefsUseTaxesGlobal");
inline const QString datevConsultantNumberKey = QStringLiteral("datevConsultantNumber");
inline const QString datevClientNumberKey = QStringLiteral("datevClientNumber");

// The program entry: automatic update checks off at every launch.
void resetUpdaterSettings(Settings &settings);
// The delegate's initialiser: the four version groups (each once, flag last), then the per-run
// flags (saving off, window not yet allowed, no GrandTotal hand-off, no import file).
void applyInitDefaults(Settings &settings);
// Whether the first-start set-up is still due.
bool isFirstStartDue(const Settings &settings);
// The first-start set-up: help drawers, export kinds, the backup and documents folders (created
// when missing), then the flag.
void firstStart(Settings &settings);
// Copies company, tax number, ELSTER number, taxation kind and the DATEV numbers of the client
// into the settings the prints and exports read; a missing value removes the key.
void mirrorClient(const Client &client, Settings &settings);

} // namespace StartupDefaults
