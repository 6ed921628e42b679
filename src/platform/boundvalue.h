#pragma once

#include "platform/value.h"

#include <QString>
#include <QVariant>
#include <optional>

// Conversions between record values and what views and editors show and return, shared by the
// list controller's table model and the widget binder. Texts are read and written in the user's
// locale (German: "1234,5"); a text that the locale cannot read is tried once more with a point
// as decimal mark, the form the record views use.
namespace BoundValue {

// The default display text of a value, by its own kind: texts as they are, numbers in the
// locale without group separators, dates as the locale's short date, anything else empty.
QString displayText(const Value &value);

// The value as an editor of `kind` wants it: a QString for text, a double for float, an int or
// qlonglong for the integer kinds, a bool, a local QDateTime for dates. Numbers are taken through
// the value's numeric views, so a numeric text feeds a number editor.
QVariant editData(const Value &value, Value::Kind kind);

// The value of `kind` that an editor's result stands for. `previous` is the value it replaces:
// a bare QDate keeps the previous time of day. An empty text gives 0 for the number kinds;
// a text that is no number (or no date) gives nothing, so a half-typed entry is not written.
std::optional<Value> fromVariant(const QVariant &input, Value::Kind kind,
                                 const Value &previous = Value());

// A number typed in the user's locale, or with a point; nothing for anything else.
std::optional<double> parseNumber(const QString &text);

} // namespace BoundValue
