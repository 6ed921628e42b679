#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

class QPrinter;
class QWidget;

// Prints a finished PDF (a statement, a report) through the print dialog on A4.
namespace PdfPrinting {

// Shows the print dialog for the PDF file at `path` and prints it. A missing or unreadable file
// gets an alert and no dialog; so does a failed print or save.
void printPdfFile(const QString &path, QWidget *parent);

// Prints the PDF on a printer set up already: each page rendered at 100 %, centred on the
// sheet. A printer that prints to a PDF file ("Print to File (PDF)") gets the PDF's own bytes
// copied to its file instead.
Result<void> printPdf(const QByteArray &pdf, QPrinter &printer);

} // namespace PdfPrinting
