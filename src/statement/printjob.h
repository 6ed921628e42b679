#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTextDocument;

// Save-to-file print jobs and the files reports write. A print job lays a whole text out as
// one printable text view (paper width − 100 points wide) and prints it on A4 sheets with the
// margins 20 left and right, 40 top and 60 bottom; every sheet carries the footer text followed
// by its page number. The overview, the export preview and the journal PDF print this way.
namespace PrintJob {

// The PDF of a text document printed as above (the document itself is not changed).
QByteArray printedPdf(const QTextDocument &text, const QString &footer);
// The same for HTML, read as it is (no font of its own).
QByteArray printedPdfFromHtml(const QString &html, const QString &footer);

// The PDF of HTML parts printed one below the other as one text, each part read and laid out
// on its own as the print reaches it (see JCPrintableTextView::printStack), the parts of one
// markup sharing their layout. Parts from `continuedFrom` on continue the table of the part
// before, each a table of its own: they lie `seam` points higher, over the spacing below the
// table before (see tableSeam()). The job tells its progress part by part
// (PrintThread::progress) and, told to stop, returns nothing.
QByteArray printedPdfFromParts(const QStringList &parts, const QString &footer,
                               qsizetype continuedFrom = -1, qreal seam = 0);

// How much higher a table of one row lies when it continues the same table before it, so that
// the rows are as far apart as in one table: a table's spacing above its first row and below
// its last, laid out as the print job lays it out. `table` opens the table, `row` is one row.
qreal tableSeam(const QString &table, const QString &row);

// Prints HTML as above into the file at `path`; a file there is replaced only by a complete PDF.
Result<void> saveToFile(const QString &html, const QString &footer, const QString &path);

// Writes bytes to `path` in one piece (a file there stays as it was when the write fails). The
// failure text is the German message "Die Datei „…“ konnte nicht geschrieben werden: …". These
// are the program's own files with the user's figures (the statement, the overview, the
// hand-off to the ELSTER client): readable by the user only.
Result<void> writeFile(const QString &path, const QByteArray &bytes);

} // namespace PrintJob
