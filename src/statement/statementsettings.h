#pragma once

#include <QString>

// The settings the VAT advance return window reads and writes.
namespace StatementSettings {

// The tab shown when the window opens.
inline const QString selectedTabIndex = QStringLiteral("selectedVoranmeldungTabIndex");
// Open the help panel with the window.
inline const QString alwaysShowHelp = QStringLiteral("prefsAlwaysShowVoranmeldungHelpDawer");
// The period export kind; 99 is DATEV.
inline const QString selectedExportTab = QStringLiteral("prefsSelectedExportTab");
constexpr int datevExportKind = 99;
// The DATEV hint is not to be shown again.
inline const QString dontShowDatevHint = QStringLiteral("prefsDontShowDATEVTaxesHINT");

} // namespace StatementSettings
