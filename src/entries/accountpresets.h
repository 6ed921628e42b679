#pragma once

#include "platform/record.h"

#include <QList>
#include <QString>
#include <optional>

class Item;

// An entry names its account by title and number and takes over the presets the account
// carries: VAT flag and tag, DATEV overrides and kind.
namespace AccountPresets {

inline const QString unknownNumber = QStringLiteral(
    "Konto existiert nicht. Bitte Nummer überprüfen oder gegebenenfalls Konto in den "
    "Einstellungen anlegen.");

// The first of the accounts (in their arranged order) with exactly that title, or number; an
// empty number matches nothing.
RecordPtr findByTitle(const QList<RecordPtr> &accounts, const QString &title);
RecordPtr findByNumber(const QList<RecordPtr> &accounts, const QString &number);

// Writes the account's title and number into the entry, then the presets the account has; a
// preset that is off leaves the entry's keys alone. Returns the kind switch's new state for an
// account that makes the entry an expense (off) or an income (on).
std::optional<bool> apply(const Record &account, Item &item);

} // namespace AccountPresets
