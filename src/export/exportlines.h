#pragma once

#include "model/item.h"
#include "platform/encodings.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The text files of the exports are built as lines, each knowing the entry it was made from, so
// that a character the target encoding lacks can be traced to its entry. The period and the year
// exports share this.
struct ExportLine
{
    QString text; // with its line end
    ItemPtr item; // null for lines of no entry (header, titles, XML frame)
};
using ExportLines = QList<ExportLine>;

struct EncodedExport
{
    QByteArray data;
    // Entries whose line had a character the encoding lacks; it stands as "?" in the data.
    int lossyEntries = 0;
    ItemPtr firstLossyEntry;
    bool lossyFrame = false; // a line of no entry was affected
};

namespace ExportText {

// Joins and encodes the lines. A line the encoding cannot hold whole is written lossily ("?")
// and counted.
EncodedExport encodeLines(const ExportLines &lines, Encodings::Encoding encoding);
// The name of an encoding as the user reads it in a notice ("ISO Latin-1").
QString encodingName(Encodings::Encoding encoding);
// The German notice for a lossy write, or the empty text when nothing was lost. `locale` writes
// the entry's date.
QString lossyNotice(const EncodedExport &encoded, Encodings::Encoding encoding);
// Every line joined (tests, and writers that need the whole text).
QString joined(const ExportLines &lines);
// The unassigned code points trimmed from the beginning of the first line and the end of the
// last, as the whole text would be.
void zapGremlins(ExportLines &lines);

} // namespace ExportText
