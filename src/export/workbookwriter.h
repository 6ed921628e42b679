#pragma once

#include "model/item.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <functional>

// The xlsx workbook of entries: one sheet with a title, a head row, one row per entry, the two
// sums as formulas (with their values cached, so viewers that do not calculate show them) and,
// on request, the open sums. The period export, the year export, the tax-adviser package and
// the custom reports write it; each passes its own sheet name, title and entries.
//
// Rows are written strictly in order, so the library runs in its constant-memory mode.
class WorkbookWriter
{
public:
    // `entries` are written in the order given.
    WorkbookWriter(const QString &sheetName, const QString &title, QList<ItemPtr> entries,
                   bool openSums, const QLocale &locale = QLocale());

    // Writes the workbook to `path`: built in a temporary file beside it, which replaces `path`
    // only when the library finished without error, else is removed. Returns the German error
    // text, or the empty text on success. `stopped` is asked between rows and before the file
    // is replaced: once it answers true the temporary file is removed, `path` stays as it was
    // and the text is empty.
    QString write(const QString &path, const std::function<bool()> &stopped = {}) const;

    // A name the workbook accepts for a sheet: the characters []:*?/\ as "_", apostrophes at
    // either end dropped, at most 31 characters, "Abrechnung" for an empty name.
    static QString sanitizedSheetName(const QString &name);
    // Longest text of a cell; longer texts are cut there.
    static constexpr int maxCellText = 32767;

private:
    QString m_sheetName;
    QString m_title;
    QList<ItemPtr> m_entries;
    bool m_openSums;
    QLocale m_locale;
};
