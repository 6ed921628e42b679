#pragma once

#include <QString>
#include <QStringView>

// Text cells of CSV-like files: a spreadsheet takes a cell that starts with "=", "+", "-", "@",
// a tab or a carriage return for a formula and runs it. Such a text gets a leading "'", which the
// spreadsheet shows as a plain text. Amounts and dates the writers make themselves are never
// passed through here.
namespace SpreadsheetSafe {

bool needsGuard(QStringView text);
// The text, with the leading "'" where it needs one.
QString guarded(const QString &text);
// Appends the "'" to `out` where `text` needs one (the text itself is appended by the caller).
void appendGuard(QString &out, QStringView text);

} // namespace SpreadsheetSafe
