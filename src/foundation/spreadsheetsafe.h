#pragma once

#include "platform/encodings.h"

#include <QString>
#include <QStringView>

// Text cells of CSV-like files: a spreadsheet takes a cell that starts with "=", "+", "-", "@",
// a tab or a carriage return for a formula and runs it. Such a text gets a leading "'", which the
// spreadsheet shows as a plain text. Amounts and dates the writers make themselves are never
// passed through here.
//
// What counts is the text the file holds, not the text as typed: a writer's cleaning and the
// reduction to the file's encoding may leave a formula sign in front ("≠1" is "=1" in ASCII, a
// cleaning that drops leading letters leaves "=1" of "Konto =1"). So every writer hands its
// cells, with its own cleaning, to appendCell().
namespace SpreadsheetSafe {

// Whether a cell holding exactly `text` would be taken for a formula.
bool needsGuard(QStringView text);

// A writer's cleaning of one cell (separators, quotes, line breaks, characters its file cannot
// hold), appended to `out` as the file will hold it before the conversion to `encoding`.
using Cleaning = void (*)(QString &out, QStringView text, Encodings::Encoding encoding);

// Appends the cell `text` as a file in `encoding` holds it: cleaned by `clean` (none: as it is),
// with a "'" in front where that text, converted to the encoding, would be taken for a formula.
// A text typed as a formula keeps its "'" also where the cleaning took the sign away; a cell the
// cleaning left empty gets none.
void appendCell(QString &out, QStringView text, Encodings::Encoding encoding,
                Cleaning clean = nullptr);
QString cell(QStringView text, Encodings::Encoding encoding, Cleaning clean = nullptr);

} // namespace SpreadsheetSafe
