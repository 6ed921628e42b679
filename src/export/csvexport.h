#pragma once

#include "export/exportlines.h"
#include "export/localetexts.h"

#include <QList>
#include <QLocale>

// The CSV texts of entries: nine fields per line joined by ";", no header, no quoting, CR LF after
// every line. The period export writes them for the entries as the table shows them; the year
// export and the tax-adviser package reuse the lines and the cleaning.
namespace CsvExport {

enum class Variant {
    Csv,    // the rate in the locale's percent style: "19 %"
    CsvMac, // the rate with two decimals: "19,00 %"
};

// A title reduced to ASCII: decomposed, combining marks dropped, every other character outside
// ASCII as "?" ("Müller" gives "Muller", "€" gives "?").
QString asciiReduced(const QString &text);
// Field 3: the unpaid mark, separators and line breaks made harmless, reduced to ASCII.
QString cleanedTitle(const QString &title, bool unpaid);
// Fields 5 and 7 (category, account title): separators and line breaks made harmless.
QString cleanedField(const QString &text);
// Fields 2, 4 and 6 (receipt, number, account number) as stored, but a ";" or a line break
// would shift the columns or split the row, so they are made harmless as well.
QString storedField(const QString &text);

// One entry's line, with its CR LF.
QString line(const Item &item, Variant variant, LocaleTexts &texts,
             UnpaidMark mark = UnpaidMark::Shown);
QString line(const Item &item, Variant variant, const QLocale &locale);
// The lines of `items` in the given order, the ends of the whole text trimmed of unassigned
// code points.
ExportLines build(const QList<ItemPtr> &items, Variant variant, const QLocale &locale,
                  UnpaidMark mark = UnpaidMark::Shown);

} // namespace CsvExport
