#pragma once

#include "export/exportlines.h"
#include "export/localetexts.h"

#include <QList>
#include <QLocale>

// The XML text of entries: a `document` of one `row` per entry with the columns `col0` to `col9`,
// TAB-indented, lines ended by LF but for the last; to be stored in UTF-8. The period export
// writes it for the entries as the table shows them; the year export reuses it.
namespace XmlExport {

// Character data: "&" and "<" as entity references, and the characters XML 1.0 forbids (C0
// controls but TAB, LF and CR; U+FFFE, U+FFFF; lone surrogates) left out.
QString escaped(const QString &text);

ExportLines build(const QList<ItemPtr> &items, const QLocale &locale,
                  UnpaidMark mark = UnpaidMark::Shown);

// The pieces of build, for a writer that puts the rows in order after making them: the lines
// before and after the rows, an entry's row made before its number (column 0) is known, and
// that row completed in place once it is.
QString documentStart();
QString documentEnd();
QString rowAfterNumber(const Item &item, LocaleTexts &texts, UnpaidMark mark);
void numberRow(QString &row, int number);

} // namespace XmlExport
