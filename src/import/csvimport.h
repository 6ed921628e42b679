#pragma once

#include "entries/centshift.h"
#include "foundation/csvparser.h"
#include "import/importmath.h"
#include "model/item.h"
#include "platform/result.h"

#include <QList>
#include <QStringList>

class ListController;

// The import of bookings from a nine-column CSV file (UTF-8, UTF-16 with a byte order mark or
// Windows-1252; no header row): date, receipt number, title, invoice number, category, account
// number, account title, VAT rate in percent, signed gross amount. Every row becomes an entry, or the file is refused as a whole.
namespace CsvImport {

// The German alert text shown before the reasons of a refused import file.
QString refusedFileText();

// The rows of the file, or what is wrong with it.
Result<CSVParser::Table> readFile(const QString &path);

// One entry per row, in file order; or the unreadable rows (up to ten named, "Zeile 4: …").
// `shifts`, when given, receives the rows whose amount is stored a cent off ("Zeile 5").
Result<QList<ItemPtr>> buildEntries(const CSVParser::Table &rows, const ConfiguredRates &rates,
                                    QList<CentShift::Row> *shifts = nullptr);

// Appends the entries at the end of the period that `items` shows, re-sorts and clears the
// selection. False when no period is shown.
bool appendEntries(ListController &items, const QList<ItemPtr> &entries);

} // namespace CsvImport
