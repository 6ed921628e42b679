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
    QString text; // with its line end, unless `suffix` carries it
    ItemPtr item; // null for lines of no entry (header, titles, XML frame)
    // A constant ending shared by many lines (the empty fields of a DATEV row), kept once
    // instead of in every line; it must outlive the lines.
    QStringView suffix = {};

    QString whole() const { return suffix.isEmpty() ? text : text + suffix; }
};
using ExportLines = QList<ExportLine>;

// Whether a text export puts "(Offener Posten) " before the title of an unpaid entry: the
// period's files do, the year's CSV and XML do not.
enum class UnpaidMark { Shown, Left };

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
// Encodes the lines straight into the file at `path`, written atomically (an earlier file
// stays until the new one is complete). `error` is the German text of a failed write; `data`
// of the result stays empty.
EncodedExport writeLines(const QString &path, const ExportLines &lines,
                         Encodings::Encoding encoding, QString &error);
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
