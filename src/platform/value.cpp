/*
 * Builds, shares, reads and compares the tagged values that records hold. The factories set a kind
 * together with the union member that belongs to it, and the readers check the kind before they
 * touch the union. Texts, images, bytes and lists sit in a reference-counted box that copies share
 * and that is not written again once its factory returns; empty texts and images have a null box
 * instead. The numeric views hand a text to the parsers in ValueViews, which read as far as the
 * number goes and ignore the rest.
 */
#include "platform/value.h"

#include <QAtomicInt>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

// Texts and image names, the common kinds, take only a count and the text; bytes and lists
// have boxes of their own.
struct Value::Box
{
    // Starts at 1 for the value that creates the box, so a factory must not retain it again.
    QAtomicInt ref{1};
    QString text;
};

// Box has no virtual destructor, so deleting one of the derived boxes needs a cast to its real
// type first.
struct Value::DataBox : Value::Box
{
    QByteArray bytes;
};

struct Value::OtherBox : Value::Box
{
    QVariant other;
};

namespace {

bool isBlank(QChar c)
{
    return c.isSpace();
}

// Length of the leading blanks of a text.
qsizetype skipBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

bool isDigit(QChar c)
{
    // ASCII digits only: QChar::isDigit() also accepts other scripts, whose digits the parsers
    // could not turn into a number by a char cast or by subtracting '0'.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Cuts toward zero and saturates at the ends of T, because converting an out-of-range double to an
// integer is undefined in C++.
template<typename T>
T clampedFromDouble(double value)
{
    if (std::isnan(value))
        return 0;
    // For qint64 the maximum rounds up to 2^63 as a double, which no qint64 can hold, so equality
    // has to saturate too.
    if (value >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (value <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return T(value);
}

// What the C library gives for a decimal too large or too small for a double: infinity or zero,
// decided by the position of the first significant digit.
double outOfRange(const QByteArray &number)
{
    const bool negative = number.startsWith('-');
    const qsizetype e = number.indexOf('e');
    const QByteArray mantissa = e < 0 ? number : number.left(e);
    qint64 exponent = 0;
    if (e >= 0) {
        // floatFromText() adds an "e" only with at least one digit behind it, so there is a
        // character at e + 1.
        const bool down = number.at(e + 1) == '-';
        for (qsizetype i = e + 1; i < number.size(); ++i) {
            // Further digits are ignored once the exponent has reached a thousand million, so a
            // very long one cannot overflow.
            if (isDigit(QLatin1Char(number.at(i))) && exponent < 1'000'000'000)
                exponent = exponent * 10 + (number.at(i) - '0');
        }
        if (down)
            exponent = -exponent;
    }
    qsizetype point = mantissa.indexOf('.');
    if (point < 0)
        point = mantissa.size();
    qsizetype first = 0;
    while (first < mantissa.size() && (mantissa.at(first) < '1' || mantissa.at(first) > '9'))
        ++first;
    // The power of ten in the form 0.d * 10^order. "12e400" has point 2 and first 0, giving 402
    // and so infinity; "0.001e-400" has point 1 and first 4, giving -2 - 400 = -402 and so zero.
    const qint64 order = (first < point ? point - first : point - first + 1) + exponent;
    const double magnitude = order > 0 ? HUGE_VAL : 0.0;
    return negative ? -magnitude : magnitude;
}

} // namespace

namespace ValueViews {

// Copies the accepted part of the text into a plain ASCII number and lets from_chars convert that.
// "12,5" gives 12, because the comma ends the number.
double floatFromText(QStringView text, bool exponent)
{
    qsizetype i = skipBlanks(text);
    QByteArray number;
    // from_chars takes no "+"; a "-" it reads itself.
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-'))
            number.append('-');
        ++i;
    }
    // Either side of the point may be empty, so "5." and ".5" are read, but a lone sign or point
    // gives 0.
    bool digits = false;
    while (i < text.size() && isDigit(text[i])) {
        number.append(char(text[i++].unicode()));
        digits = true;
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        number.append('.');
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            number.append(char(text[i++].unicode()));
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    if (exponent && i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        // The exponent is gathered apart and joined only if it has a digit, so "3e+" still reads
        // as 3.
        qsizetype j = i + 1;
        QByteArray tail("e");
        if (j < text.size() && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            tail.append(char(text[j++].unicode()));
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                tail.append(char(text[j++].unicode()));
            number.append(tail);
        }
    }
    // The plain decimal written out above, read without the process locale: under a German
    // desktop the C library would stop at the ".".
    double value = 0.0;
    // from_chars leaves value untouched when the number is out of range, so without this branch
    // 1e400 would read as 0.
    if (std::from_chars(number.constData(), number.constData() + number.size(), value).ec
        == std::errc::result_out_of_range)
        return outOfRange(number);
    return value;
}

qint64 integerFromText(QStringView text)
{
    qsizetype i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    quint64 magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const unsigned digit = text[i].unicode() - '0';
        // Tested before multiplying: magnitude * 10 + digit fits exactly when magnitude is at most
        // (max - digit) / 10. The flag stays set, so later digits cannot undo an overflow.
        if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    // The negative side reaches one further, 2^63 against 2^63 - 1.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    if (overflow || magnitude > limit)
        magnitude = limit;
    // Negating while still unsigned avoids signed overflow for the lowest value, whose magnitude
    // no qint64 can hold.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

// Passes over blanks, one sign and leading zeros, then lets the next character alone decide: "007"
// and "yes" are true, "0", "no" and "0.5" are false.
bool boolFromText(QStringView text)
{
    qsizetype i = skipBlanks(text);
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text[i] == QLatin1Char('0'))
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text[i];
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T')
           || c == QLatin1Char('t') || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

qint64 truncatedInteger(double value)
{
    return clampedFromDouble<qint64>(value);
}

} // namespace ValueViews

void Value::retain() noexcept
{
    // The caller must have checked hasBox(), since the union may hold a number or a null box.
    m_u.box->ref.ref();
}

void Value::releaseBox() noexcept
{
    // deref() answers false when the count reaches zero, so only the last holder goes on to
    // delete.
    if (m_u.box->ref.deref())
        return;
    // The kind tells which box type was allocated, so it must still match the box here; move
    // assignment therefore releases before it overwrites either.
    if (m_kind == Kind::Data)
        delete static_cast<DataBox *>(m_u.box);
    else if (m_kind == Kind::Other)
        delete static_cast<OtherBox *>(m_u.box);
    else
        delete m_u.box;
}

// The kind and the slot must be the pair that the readers expect, as nothing checks it later. Date
// and Double both use d.
template<auto slot, typename T>
Value Value::inlineValue(Kind kind, T payload)
{
    Value v;
    v.m_kind = kind;
    v.m_u.*slot = payload;
    return v;
}

Value Value::text(const QString &text)
{
    Value v;
    v.m_kind = Kind::Text;
    // An empty text costs no allocation. Null and empty strings become the same value, and both
    // read back as a null QString.
    v.m_u.box = nullptr;
    if (!text.isEmpty()) {
        v.m_u.box = new Box;
        v.m_u.box->text = text;
    }
    return v;
}

Value Value::image(const QString &resourceName)
{
    // An image uses the same plain box as a text, so relabelling is enough and an empty name has
    // no box either.
    Value v = text(resourceName);
    v.m_kind = Kind::Image;
    return v;
}

Value Value::date(double secondsSinceReferenceDate)
{
    return inlineValue<&Payload::d>(Kind::Date, secondsSinceReferenceDate);
}

Value Value::date(const QDateTime &dateTime)
{
    // Moves Unix milliseconds to the 2001 epoch: 978307201500 ms gives 1.5.
    return date(double(dateTime.toMSecsSinceEpoch()) / 1000.0 - double(referenceDateOffset));
}

Value Value::now()
{
    // Each call gives a later time than the one before, so that records made one right after
    // the other still carry distinct creation times.
    static std::atomic<double> last{0.0};
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    double seconds = double(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()) / 1e9
                     - double(referenceDateOffset);
    double previous = last.load(std::memory_order_relaxed);
    for (;;) {
        // If the clock stood still or was set back, the next representable double after the last
        // time is taken instead.
        if (seconds <= previous)
            seconds = std::nextafter(previous, std::numeric_limits<double>::infinity());
        // A failed exchange loads the current value into previous, so the loop compares again with
        // what another thread stored. Relaxed order is enough because no other data depends on
        // this variable.
        if (last.compare_exchange_weak(previous, seconds, std::memory_order_relaxed))
            break;
    }
    return date(seconds);
}

Value Value::fromFloat(float value)
{
    return inlineValue<&Payload::f>(Kind::Float, value);
}

Value Value::fromBool(bool value)
{
    return inlineValue<&Payload::b>(Kind::Bool, value);
}

Value Value::fromInt(qint32 value)
{
    return inlineValue<&Payload::i>(Kind::Int, value);
}

Value Value::fromInteger(qint64 value)
{
    return inlineValue<&Payload::integer>(Kind::Integer, value);
}

Value Value::fromDouble(double value)
{
    return inlineValue<&Payload::d>(Kind::Double, value);
}

Value Value::data(const QByteArray &bytes)
{
    Value v;
    v.m_kind = Kind::Data;
    auto *box = new DataBox;
    box->bytes = bytes;
    v.m_u.box = box;
    return v;
}

Value Value::other(const QVariant &listOrMap)
{
    Value v;
    v.m_kind = Kind::Other;
    auto *box = new OtherBox;
    box->other = listOrMap;
    v.m_u.box = box;
    return v;
}

// A text is no number here, although the numeric views convert it.
bool Value::isNumber() const
{
    switch (m_kind) {
    case Kind::Float:
    case Kind::Bool:
    case Kind::Int:
    case Kind::Integer:
    case Kind::Double:
        return true;
    default:
        return false;
    }
}

double Value::floatValue() const
{
    switch (m_kind) {
    case Kind::Float:
        return m_u.f;
    case Kind::Bool:
        return m_u.b ? 1.0 : 0.0;
    case Kind::Int:
        return m_u.i;
    case Kind::Integer:
        // Integers beyond 2^53 in size may be rounded, as a double has no more exact digits.
        return double(m_u.integer);
    case Kind::Double:
        return m_u.d;
    case Kind::Text:
        return m_u.box ? ValueViews::floatFromText(m_u.box->text) : 0.0;
    // Dates end up here as well; their seconds come from secondsSinceReferenceDate().
    default:
        return 0.0;
    }
}

qint64 Value::integerValue() const
{
    switch (m_kind) {
    case Kind::Float:
        return clampedFromDouble<qint64>(m_u.f);
    case Kind::Bool:
        return m_u.b ? 1 : 0;
    case Kind::Int:
        return m_u.i;
    case Kind::Integer:
        return m_u.integer;
    case Kind::Double:
        return clampedFromDouble<qint64>(m_u.d);
    case Kind::Text:
        // Parsed as an integer rather than through floatFromText(), so long numbers keep all their
        // digits.
        return m_u.box ? ValueViews::integerFromText(m_u.box->text) : 0;
    default:
        return 0;
    }
}

qint32 Value::intValue() const
{
    // Clamping the 64-bit view makes 3000000000 give 2147483647 instead of wrapping to a negative
    // number.
    const qint64 v = integerValue();
    return qint32(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

// A NaN is true, since it differs from 0, although its integer view is 0.
bool Value::boolValue() const
{
    switch (m_kind) {
    case Kind::Float:
        return m_u.f != 0.0f;
    case Kind::Bool:
        return m_u.b;
    case Kind::Int:
        return m_u.i != 0;
    case Kind::Integer:
        return m_u.integer != 0;
    case Kind::Double:
        return m_u.d != 0.0;
    case Kind::Text:
        return m_u.box && ValueViews::boolFromText(m_u.box->text);
    default:
        return false;
    }
}

QString Value::toString() const
{
    if ((m_kind == Kind::Text || m_kind == Kind::Image) && m_u.box)
        return m_u.box->text;
    return QString();
}

QStringView Value::textView() const
{
    // The view points into the box, so assigning to this value may free the text under it.
    if ((m_kind == Kind::Text || m_kind == Kind::Image) && m_u.box)
        return m_u.box->text;
    return QStringView();
}

QDateTime Value::toDateTime() const
{
    if (m_kind != Kind::Date)
        return QDateTime();
    // Rounded because most fractions are inexact in binary and cutting could lose a millisecond.
    // Anything finer than a millisecond is dropped, so the stored seconds are the exact form.
    const double msecs = std::round((m_u.d + double(referenceDateOffset)) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(clampedFromDouble<qint64>(msecs), Qt::UTC)
        .toLocalTime();
}

double Value::secondsSinceReferenceDate() const
{
    return m_kind == Kind::Date ? m_u.d : 0.0;
}

QByteArray Value::toByteArray() const
{
    return m_kind == Kind::Data && m_u.box ? static_cast<const DataBox *>(m_u.box)->bytes
                                            : QByteArray();
}

QVariant Value::toVariant() const
{
    switch (m_kind) {
    case Kind::None:
        return QVariant();
    case Kind::Text:
    case Kind::Image:
        return toString();
    case Kind::Date:
        return toDateTime();
    case Kind::Float:
        return QVariant(m_u.f);
    case Kind::Bool:
        return QVariant(m_u.b);
    case Kind::Int:
        return QVariant(m_u.i);
    case Kind::Integer:
        return QVariant(qlonglong(m_u.integer));
    case Kind::Double:
        return QVariant(m_u.d);
    case Kind::Data:
        return toByteArray();
    case Kind::Other:
        return m_u.box ? static_cast<const OtherBox *>(m_u.box)->other : QVariant();
    }
    return QVariant();
}

bool Value::operator==(const Value &other) const
{
    // Kinds are not converted for comparison: Int 1 differs from Integer 1, and a text from an
    // image of the same name.
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::None:
        return true;
    case Kind::Text:
    case Kind::Image:
        return toString() == other.toString();
    case Kind::Date:
    case Kind::Double:
        // A NaN equals nothing, so a value holding one differs even from its own copy.
        return m_u.d == other.m_u.d;
    case Kind::Float:
        return m_u.f == other.m_u.f;
    case Kind::Bool:
        return m_u.b == other.m_u.b;
    case Kind::Int:
        return m_u.i == other.m_u.i;
    case Kind::Integer:
        return m_u.integer == other.m_u.integer;
    case Kind::Data:
        return toByteArray() == other.toByteArray();
    case Kind::Other:
        return toVariant() == other.toVariant();
    }
    return false;
}

bool Value::sharesPayloadWith(const Value &other) const
{
    // Two empty texts have no box, so they are equal without sharing.
    return hasBox() && other.hasBox() && m_u.box == other.m_u.box;
}

const void *Value::payloadIdentity() const
{
    // The address identifies a payload only while some value keeps the box alive; a later box may
    // get the same one.
    return hasBox() ? m_u.box : nullptr;
}

bool Value::isPayloadShared() const
{
    // With other threads copying or dropping values, the answer may be outdated as soon as it is
    // given.
    return hasBox() && m_u.box->ref.loadRelaxed() > 1;
}
