#pragma once

#include "model/item.h"
#include "model/thelist.h"
#include "model/year.h"

#include <QStringList>

class ListController;

// The client's accounts, categories and templates: adding records, making a template from an
// entry and applying a template or category to the open entry.
namespace ListCommands {

// What passes between an entry and a template, in this order; nothing else (no date, comment,
// payment state, receipt number, DATEV overrides or attachment).
const QStringList &templateKeys();

// The identifier of a template: the Unix seconds as decimal text.
Value templateIdentifier(qint64 unixSeconds);

// Adds a new record of the controller's class (a template with its identifier) and rearranges;
// the new record, or null when the controller has no list.
RecordPtr addRecord(ListController &controller, bool isTemplate, qint64 unixSeconds);

// A new template in `templates` carrying the entry's template keys.
ItemPtr makeTemplate(ListController &templates, const Item &entry, qint64 unixSeconds);

// Writes the period's title, the year's label and a new identifier into the entry, then the
// template's keys.
void applyTemplate(Item &entry, const Item &templateItem, const Thelist *period, const Year *year,
                   qint64 unixSeconds);

} // namespace ListCommands
