#pragma once

#include "model/item.h"
#include "print/htmltemplates.h"

#include <QHash>
#include <QLocale>
#include <QString>

class Settings;

// The printed block of one entry: a three-row table with running number, date, title, amounts
// and marks; account; category and receipt number. The statement, the year reports and the
// custom reports print their entry lists with it.
namespace EntryHtml {

struct Options
{
    // Print every text in full instead of cutting it at its limit.
    bool printUnshortened = false;
    // Add the comment under the title.
    bool printWithComment = false;
    QLocale locale;
    // The texts of the dates printed so far, by moment: a report prints many entries to a day,
    // and turning a moment into the local date looks at the time zone each time.
    mutable QHash<double, QString> dateTexts;

    // The two report settings of the store.
    static Options fromSettings(const Settings &settings);
};

// A text cut to `limit − 1` UTF-16 units followed by " &hellip;" when longer than `limit`
// (never inside a surrogate pair), HTML-escaped; unchanged but escaped otherwise.
QString shortened(const QString &text, int limit, bool unshortened);

// The column header block of an entry list, in the grid of the entry block.
QString headerHtml();

// The block of one entry with its running number (printed as passed; callers count from 1): the
// markup every entry shares and this entry's texts, HTML-escaped.
PiecedHtml entryBlock(const Item &item, qint64 number, const Options &options);
// The same as printed: currency signs in the texts written as entities.
PiecedHtml printedEntryBlock(const Item &item, qint64 number, const Options &options);

} // namespace EntryHtml

// The HTML of that block.
QString itemHTMLStringFromItem(const Item &item, qint64 number, const EntryHtml::Options &options);
