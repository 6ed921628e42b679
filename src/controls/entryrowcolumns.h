#pragma once

#include "platform/listcontroller.h"

#include <QImage>

// The columns an entries table adds to its plain ones: the row's buttons with the attachment
// mark, and the tax mark.
class EntryRowColumns
{
public:
    static const QString amountKey;
    static const QString filePathKey;
    static const QString taxTagKey;

    // Column 0 of an entry row: the info and attachment buttons; a plain view shows the
    // attachment image.
    static ListController::Column attachmentColumn();
    // "(19%)", "(frei)", "(nicht)".
    static ListController::Column taxMarkColumn();

    // The info button's image: red for an expense, green for income.
    static QImage infoImage(const Record &entry);
    // The attachment button's image, or none when the entry has no attachment.
    static QImage attachmentImage(const Record &entry);
};
