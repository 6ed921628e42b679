#pragma once

#include <QString>

// The settings the year journal window, its reports and the year export read and write.
namespace JournalSettings {

// No report kind chosen yet in the window (state for the window only).
inline const QString buttonsHidden = QStringLiteral("journalButtonsHidden");
// The chosen report kind, 1 to 4; 0 when none is chosen.
inline const QString selectedTag = QStringLiteral("selectedJournalTag");
inline const QString selectedTabTag = QStringLiteral("prefsSelectedJournalTabTag");
// Suppresses the waiting hint of the window.
inline const QString patience = QStringLiteral("geduld");
// The year export kind: 0 the chosen report's PDF, 99 the DATEV booking batch.
inline const QString exportKind = QStringLiteral("prefsSelectedExportJournal");
inline const QString dontShowDatevHint = QStringLiteral("prefsDontShowTheDATEVJournalHINT");
// What the journal PDF path does after generating.
inline const QString showPreview = QStringLiteral("showPrevieJournalRTFAction");
inline const QString isPrintAction = QStringLiteral("isPrintActionJournalRTFAction");
inline const QString doExport = QStringLiteral("doExportJornalAction");
inline const QString notTaxAdviser = QStringLiteral("isNotSteuerberaterAction");
// Proposed file name of the year export, sheet name and title of the year workbook.
inline const QString exportTitle = QStringLiteral("journalExportTitleString");
// The journal PDF opens in the default PDF program.
inline const QString loadInPreview = QStringLiteral("loadInPreview.app");

// Mirrored from the current client.
inline const QString company = QStringLiteral("prefsCompany");
inline const QString taxNumber = QStringLiteral("prefsTaxID");
// Titles of the three VAT rates (the rates themselves are the entries' settings).
inline const QString rate1Title = QStringLiteral("prefs1RateTitle");
inline const QString rate2Title = QStringLiteral("prefs2RateTitle");
inline const QString rate3Title = QStringLiteral("prefs3RateTitle");

} // namespace JournalSettings
