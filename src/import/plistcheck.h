#pragma once

#include <QString>
#include <QVariant>

// Strict checks of the records in an export file: each key read must hold the kind of value the
// importer expects. Messages name the record and the key ("Rechnung 3: „gross“ fehlt").
namespace PlistCheck {

// An Amount is a Number that AmountReader takes: finite and at most 9.999.999,99 € either way.
enum class Kind { Text, Number, Amount, Integer, TextOrInteger, Bool, Date, ArrayOfDictionaries };

// Empty when `map` holds `key` of `kind` (or lacks an optional one); else the German reason.
QString check(const QVariantMap &map, const QString &key, Kind kind, bool required,
              const QString &record);

// Whether a value present under a key is of `kind`: check() without the text.
bool fits(const QVariant &value, Kind kind);

// The dictionary or array a value holds, without a copy; an empty one for any other value.
const QVariantMap &mapOf(const QVariant &value);
const QVariantList &listOf(const QVariant &value);

bool isNumber(const QVariant &value);
// A text as stored: texts as they are, integers in decimal, anything else (absent) empty.
QString text(const QVariant &value);

} // namespace PlistCheck
