/*
 * Converts between stored values, the text shown for them and the variants that input widgets
 * deliver. displayText() and editData() lead from a value to the widget, and fromVariant() leads
 * back, using parseNumber() for typed numbers. Numbers pass through double on the way in and are
 * then narrowed to the kind asked for, except integer variants meant for Integer. An empty
 * optional means that the input does not read as that kind, so callers can keep what they have.
 * The functions hold no state, but results depend on the default locale and the local time zone.
 */
#include "platform/boundvalue.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <charconv>
#include <cmath>
#include <limits>

namespace BoundValue {

namespace {

QLocale displayLocale()
{
    QLocale locale;
    // Without grouping, 1234.5 shows as 1234.5 and not as 1,234.5, so a number being edited has no
    // separators to keep in place.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

// The shortest decimal that reads back as the same 32-bit float: 0.1f shows as 0.1, not as the
// 0.100000001 its double form would give.
double shortestDouble(float value)
{
    // Infinity and NaN have no shortest decimal to look for and pass straight through.
    if (!std::isfinite(value))
        return double(value);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    double d = double(value);
    std::from_chars(buffer, result.ptr, d);
    return d;
}

double numberOf(const Value &value)
{
    return value.kind() == Value::Kind::Float ? shortestDouble(float(value.floatValue()))
                                              : value.floatValue();
}

bool isNumberVariant(const QVariant &input)
{
    switch (input.typeId()) {
    // A bool counts as a number, so a ticked box bound to a numeric kind gives 1.
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

std::optional<double> numberFrom(const QVariant &input)
{
    if (isNumberVariant(input))
        return input.toDouble();
    if (input.typeId() == QMetaType::QString) {
        const QString text = input.toString().trimmed();
        // An emptied field means zero, whereas a text that is no number gives no result at all.
        if (text.isEmpty())
            return 0.0;
        return parseNumber(text);
    }
    return std::nullopt;
}

template<class Int> Int clampedInteger(double number)
{
    // Casting a NaN or an out-of-range double to an integer is undefined, so those cases are
    // settled before the cast. The fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (std::isnan(number))
        return 0;
    const double truncated = std::trunc(number);
    if (truncated <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    // The largest qint64 has no exact double and rounds up to 2^63, one too many, so the test must
    // be >= and not >. For qint32, 3000000000 becomes 2147483647.
    if (truncated >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return Int(truncated);
}

std::optional<Value> dateFrom(const QVariant &input, const Value &previous)
{
    QDate date;
    switch (input.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dateTime = input.toDateTime();
        if (!dateTime.isValid())
            return std::nullopt;
        // A full date and time replaces the old one entirely; `previous` matters only for the
        // day-only inputs below.
        return Value::date(dateTime);
    }
    case QMetaType::QDate:
        date = input.toDate();
        break;
    case QMetaType::QString: {
        const QString text = input.toString().trimmed();
        const QLocale locale;
        // The formats are tried in order, the user's own first, so a text that several of them
        // could read takes the locale's meaning. ISO texts such as 2024-03-05 come last.
        date = locale.toDate(text, QLocale::ShortFormat);
        if (!date.isValid())
            date = locale.toDate(text, QStringLiteral("d.M.yyyy"));
        if (!date.isValid())
            date = QDate::fromString(text, Qt::ISODate);
        break;
    }
    default:
        break;
    }
    if (!date.isValid())
        return std::nullopt;
    // A date picker edits the day only; the time of day that the record held stays.
    const QDateTime before = previous.toDateTime();
    // With a record at 14:30 local time, picking another day gives that day at 14:30; without an
    // earlier date the time is midnight.
    const QTime time = before.isValid() ? before.toLocalTime().time() : QTime(0, 0);
    return Value::date(QDateTime(date, time));
}

} // namespace

std::optional<double> parseNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The user's locale goes first and the C locale is the fallback. In a German locale "12,5"
    // reads as 12.5 at once, while "1.234" is 1234 because the point groups thousands there;
    // swapping the attempts would make it 1.234.
    double number = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        number = QLocale::c().toDouble(trimmed, &ok);
    // Texts such as "inf" or "nan" can parse successfully, but they are not accepted as field
    // values.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString displayText(const Value &value)
{
    const QLocale locale = displayLocale();
    switch (value.kind()) {
    case Value::Kind::Text:
    case Value::Kind::Image:
        return value.toString();
    case Value::Kind::Float:
    case Value::Kind::Double:
        // The 'f' format avoids exponents, and the shortest precision prints just the digits
        // needed to tell the number apart.
        return locale.toString(numberOf(value), 'f', QLocale::FloatingPointShortest);
    case Value::Kind::Bool:
    case Value::Kind::Int:
    case Value::Kind::Integer:
        return locale.toString(value.integerValue());
    case Value::Kind::Date:
        // Only the local day is shown; the time of day is left out.
        return locale.toString(value.toDateTime().toLocalTime().date(), QLocale::ShortFormat);
    case Value::Kind::None:
    case Value::Kind::Data:
    case Value::Kind::Other:
        break;
    }
    return QString();
}

QVariant editData(const Value &value, Value::Kind kind)
{
    switch (kind) {
    case Value::Kind::Text:
    case Value::Kind::Image:
        // Here `kind` is what the field wants, not what the value is, so a number bound to a text
        // field arrives as its display text.
        return value.isText() || value.kind() == Value::Kind::Image ? value.toString()
                                                                    : displayText(value);
    case Value::Kind::Float:
    case Value::Kind::Double:
        return numberOf(value);
    case Value::Kind::Int:
        return int(value.intValue());
    case Value::Kind::Integer:
        return qlonglong(value.integerValue());
    case Value::Kind::Bool:
        return value.boolValue();
    case Value::Kind::Date: {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.isValid() ? QVariant(dateTime.toLocalTime()) : QVariant();
    }
    case Value::Kind::None:
    case Value::Kind::Data:
    case Value::Kind::Other:
        break;
    }
    return QVariant();
}

std::optional<Value> fromVariant(const QVariant &input, Value::Kind kind, const Value &previous)
{
    switch (kind) {
    case Value::Kind::Text:
        // QVariant would format a double without regard to the user's locale, so the same
        // formatting as in displayText() is applied here.
        if (input.typeId() == QMetaType::Double || input.typeId() == QMetaType::Float)
            return Value::text(
                displayLocale().toString(input.toDouble(), 'f', QLocale::FloatingPointShortest));
        return Value::text(input.toString());
    case Value::Kind::Image:
        return Value::image(input.toString());
    case Value::Kind::Float:
        if (auto number = numberFrom(input))
            return Value::fromFloat(float(*number));
        return std::nullopt;
    case Value::Kind::Double:
        if (auto number = numberFrom(input))
            return Value::fromDouble(*number);
        return std::nullopt;
    case Value::Kind::Int:
        if (auto number = numberFrom(input))
            return Value::fromInt(clampedInteger<qint32>(*number));
        return std::nullopt;
    case Value::Kind::Integer:
        // Large 64-bit numbers would lose digits through a double.
        if (input.typeId() == QMetaType::LongLong || input.typeId() == QMetaType::Int)
            return Value::fromInteger(input.toLongLong());
        if (auto number = numberFrom(input))
            return Value::fromInteger(clampedInteger<qint64>(*number));
        return std::nullopt;
    case Value::Kind::Bool:
        if (input.typeId() == QMetaType::QString)
            return Value::fromBool(ValueViews::boolFromText(input.toString()));
        return Value::fromBool(input.toBool());
    case Value::Kind::Date:
        // Unlike a number field, an emptied date field gives no result, so the earlier date is not
        // overwritten.
        return dateFrom(input, previous);
    case Value::Kind::None:
    case Value::Kind::Data:
    case Value::Kind::Other:
        break;
    }
    return std::nullopt;
}

} // namespace BoundValue
