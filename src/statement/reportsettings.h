#pragma once

#include <QString>

// The settings every printed report reads (statement, overview, year and custom reports).
namespace ReportSettings {

// Printed amounts carry the currency sign chosen in the window.
inline const QString printCurrency = QStringLiteral("prefsPrintCurrency");
// Statements, reports and workbooks add the open-item sums.
inline const QString showUnpaid = QStringLiteral("showUnpaidOption");
// Entry blocks print every text in full.
inline const QString printUnshortened = QStringLiteral("prefsPrintUnshortened");
// Entry blocks show the comment under the title.
inline const QString printWithComment = QStringLiteral("prefsPrintWithComment");
// The footer a save-to-file print job draws, followed by the page number.
inline const QString printFooter = QStringLiteral("printFooter");
// Index of the currency sign: 0 €, 1 $, 2 £, 3 ¥, 4 ¤, 5 Fr.
inline const QString currency = QStringLiteral("prefsCurrency");

} // namespace ReportSettings
