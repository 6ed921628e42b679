#pragma once

#include "model/year.h"

#include <QString>

// The year export's kinds and the writers that need nothing but the year and a path. Every
// writer answers the German text of what went wrong, or the empty text.
namespace YearExport {

inline constexpr qint64 pdfKind = 0;
inline constexpr qint64 csvKind = 2;
inline constexpr qint64 xmlKind = 3;
inline constexpr qint64 archiveKind = 4;
inline constexpr qint64 workbookKind = 5;
inline constexpr qint64 csvMacKind = 9;
inline constexpr qint64 datevKind = 99;

// The save panel of a kind: title and file type. Every kind without a writer of its own copies
// the report PDF.
struct Panel
{
    QString title;
    QString extension;
};
Panel panelFor(qint64 kind);
bool copiesReport(qint64 kind);

// The export title as a file name: a "/" (a label such as "2015/16") would name a folder.
QString proposedName(const QString &title);

// Copies the report PDF; a report that is not there is said, not skipped.
QString copyReport(const QString &reportPath, const QString &target);
// The year archive ("kvdby") that the year import reads back.
QString writeArchive(const YearPtr &year, const QString &target);

} // namespace YearExport
