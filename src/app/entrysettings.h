#pragma once

#include <QString>

// The settings the entry window and its calculation read and write.
namespace EntrySettings {

// The three configured VAT rates, as percentages (tags 1 to 3).
inline const QString rate1 = QStringLiteral("prefs1Rate");
inline const QString rate2 = QStringLiteral("prefs2Rate");
inline const QString rate3 = QStringLiteral("prefs3Rate");

// What the last calculated entry held, offered to the next new entry.
inline const QString rememberDate = QStringLiteral("rememberDate");
inline const QString rememberGroup = QStringLiteral("itemRememberGroup");
inline const QString rememberAccount = QStringLiteral("itemRememberAccount");
inline const QString rememberAccountNumber = QStringLiteral("itemRememberAccountNumber");
inline const QString rememberTaxBool = QStringLiteral("itemRememberTaxBool");
inline const QString rememberTaxTag = QStringLiteral("itemRememberTaxTag");
inline const QString rememberKind = QStringLiteral("itemRememberKind");

// The entry shown may be taken over into a cash book.
inline const QString allowCashBook = QStringLiteral("allowCashBook");

// How a new entry is filled.
inline const QString alwaysRememberLastSettings = QStringLiteral("prefsAlwaysRememberLastSettings");
inline const QString prefsRememberDate = QStringLiteral("prefsRememberDate");
inline const QString setVatAutomatically = QStringLiteral("setKolvarsteuerAutomatically");
inline const QString setTaxAutomatically = QStringLiteral("setTaxAutomatically");

// Written when an entry window opens or stores.
inline const QString firstStepImage = QStringLiteral("jaImage");
inline const QString sign = QStringLiteral("prefsVorzeichen");
inline const QString selectedItemTabTag = QStringLiteral("prefsSelectedItemTabTag");
inline const QString firstItemSet = QStringLiteral("firstItemSet");
inline const QString firstStepsDone = QStringLiteral("firstStepsDone");

} // namespace EntrySettings
