#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

// Prints the documents (statements, reports, ledgers) through the print dialog on A4.
namespace PdfPrinting {

// Asks for a printer in the print dialog, then `draw`s the document onto it as vectors in a
// long job named `name` ("Kassenbuch 2026 wird gedruckt …"), modal to `window`. `draw` runs
// off the main thread on what it captured and returns false when the printer failed; that gets
// an alert. A cancelled job leaves no file of a "print to file" printer behind.
void printDocument(const QString &name, QWidget *window,
                   std::function<bool(QPagedPaintDevice &)> draw);

} // namespace PdfPrinting
