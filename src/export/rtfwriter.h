#pragma once

#include <QByteArray>

class QTextDocument;

// RTF of a rich text, for word processors: font and colour tables, bold, italic, size and colour
// of every run, paragraphs and line breaks, and tables as RTF table rows. Text in Windows-1252
// where it can be, every other character as a Unicode escape. Qt reads RTF nowhere and writes it
// nowhere, so this is the program's own writer.
namespace RtfWriter {

QByteArray fromDocument(const QTextDocument &document);

} // namespace RtfWriter
