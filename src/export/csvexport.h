#pragma once

#include "export/exportlines.h"
#include "export/localetexts.h"
#include "platform/encodings.h"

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
// The text with every character `encoding` lacks reduced as asciiReduced() does; the rest kept.
QString reducedTo(const QString &text, Encodings::Encoding encoding);
QString reducedTo(const QString &text, Encodings::Encoding encoding, bool keepHeld);
// Field 3: the unpaid mark, separators and line breaks made harmless, what the file's encoding
// lacks reduced to ASCII, a "'" before a text a spreadsheet would take for a formula once so
// reduced.
QString cleanedTitle(const QString &title, bool unpaid,
                     Encodings::Encoding encoding = Encodings::Encoding::Windows1252);
// Fields 5 and 7 (category, account title): separators and line breaks made harmless.
QString cleanedField(const QString &text);
// Fields 2, 4 and 6 (receipt, number, account number) as stored, but a ";" or a line break
// would shift the columns or split the row, so they are made harmless as well.
QString storedField(const QString &text);
// A text field of the file (fields 2 and 4 to 7): made harmless, and a "'" before a text a
// spreadsheet would take for a formula in a file of `encoding`.
QString guardedField(const QString &text,
                     Encodings::Encoding encoding = Encodings::Encoding::Windows1252);

// One entry's line, with its CR LF.
// `encoding` is the file's: the title keeps every character it holds.
QString line(const Item &item, Variant variant, LocaleTexts &texts,
             UnpaidMark mark = UnpaidMark::Shown,
             Encodings::Encoding encoding = Encodings::Encoding::Windows1252);
QString line(const Item &item, Variant variant, const QLocale &locale);
// The lines of `items` in the given order, the ends of the whole text trimmed of unassigned
// code points.
ExportLines build(const QList<ItemPtr> &items, Variant variant, const QLocale &locale,
                  UnpaidMark mark = UnpaidMark::Shown,
                  Encodings::Encoding encoding = Encodings::Encoding::Windows1252);

} // namespace CsvExport
