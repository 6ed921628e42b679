#pragma once

#include <QString>

// The journal PDF: an HTML journal file printed by a save-to-file print job, every sheet with
// the footer text followed by its page number. Nothing in the program writes the HTML file yet.
namespace JournalPdf {

// "PDFJournal.html" and "PDFJournal.pdf" in the program's data folder.
QString htmlPath();
QString pdfPath();

// Prints the HTML file into the PDF file (replaced only by a complete PDF); the German text of
// what went wrong, or the empty text.
QString print(const QString &htmlPath, const QString &pdfPath, const QString &footer);

} // namespace JournalPdf
