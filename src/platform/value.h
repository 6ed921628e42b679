#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

// One attribute value of a record. It keeps its kind through an archive round trip, and readers
// take numbers and truth values from any kind through the numeric views below.
//
// The value is 16 bytes: numbers live inline, texts and other payloads in a shared immutable box,
// so the many equal texts of a large database cost one allocation.
class Value
{
public:
    enum class Kind : quint8 {
        None,    // an absent key
        Text,    // a string
        Date,    // seconds since 2001-01-01 00:00:00 UTC, kept exactly as archived
        Image,   // an application image, by resource name
        Float,   // 32-bit float
        Bool,    // truth value
        Int,     // 32-bit signed integer
        Integer, // 64-bit signed integer
        Double,  // 64-bit float (only from archives written elsewhere)
        Data,    // bytes
        Other,   // a list or dictionary of plain values (QVariantList / QVariantMap)
    };

    // Copies and moves are inline: records copy their values by the million, and only a text
    // or other payload needs its count touched.
    Value() noexcept { m_u.integer = 0; }
    Value(const Value &other) noexcept
        : m_u(other.m_u)
        , m_kind(other.m_kind)
    {
        if (hasBox())
            retain();
    }
    Value(Value &&other) noexcept
        : m_u(other.m_u)
        , m_kind(other.m_kind)
    {
        other.m_kind = Kind::None;
        other.m_u.integer = 0;
    }
    Value &operator=(const Value &other) noexcept
    {
        if (this != &other) {
            Value copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Value &operator=(Value &&other) noexcept
    {
        if (this != &other) {
            release();
            m_u = other.m_u;
            m_kind = other.m_kind;
            other.m_kind = Kind::None;
            other.m_u.integer = 0;
        }
        return *this;
    }
    ~Value() { release(); }

    static Value text(const QString &text);
    static Value image(const QString &resourceName);
    static Value date(double secondsSinceReferenceDate);
    static Value date(const QDateTime &dateTime);
    static Value now();
    static Value fromFloat(float value);
    static Value fromBool(bool value);
    static Value fromInt(qint32 value);
    static Value fromInteger(qint64 value);
    static Value fromDouble(double value);
    static Value data(const QByteArray &bytes);
    static Value other(const QVariant &listOrMap);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::None; }
    bool isNumber() const;
    bool isText() const { return m_kind == Kind::Text; }

    // Numeric views. A number of any kind converts; a text gives the number written at its start
    // (plain decimal, point as decimal mark, after leading blanks); everything else gives 0/false.
    double floatValue() const;
    qint64 integerValue() const;
    qint32 intValue() const;
    bool boolValue() const;

    // The text of a text, the resource name of an image; empty for every other kind.
    QString toString() const;
    // The same without a copy: a view of the text held (empty for every other kind), valid as
    // long as this value is.
    QStringView textView() const;
    // The date of a date value (invalid for every other kind).
    QDateTime toDateTime() const;
    double secondsSinceReferenceDate() const;
    QByteArray toByteArray() const;
    QVariant toVariant() const; // plain Qt form of any kind; None gives an invalid variant

    // Same kind and same content; dates compare their seconds exactly.
    bool operator==(const Value &other) const;
    bool operator!=(const Value &other) const { return !(*this == other); }

    // Two values that share one payload box (texts copied from one another).
    bool sharesPayloadWith(const Value &other) const;
    // The address of the shared payload box (texts, images, data), or null; lets writers spot
    // values copied from one another without comparing their contents.
    const void *payloadIdentity() const;
    // Whether another value holds the same payload box (a value copied from this one).
    bool isPayloadShared() const;

    static constexpr qint64 referenceDateOffset = 978307200; // 2001-01-01 in Unix seconds

private:
    struct Box;
    struct DataBox;
    struct OtherBox;
    bool hasBox() const
    {
        switch (m_kind) {
        case Kind::Text:
        case Kind::Image:
        case Kind::Data:
        case Kind::Other:
            return m_u.box != nullptr;
        default:
            return false;
        }
    }
    void release() noexcept
    {
        if (hasBox())
            releaseBox();
    }
    void retain() noexcept;
    void releaseBox() noexcept; // drops this value's count on its box
    // A value held inline: its kind, and its payload stored in the union member `slot`.
    template<auto slot, typename T>
    static Value inlineValue(Kind kind, T payload);

    union Payload {
        float f;
        bool b;
        qint32 i;
        qint64 integer;
        double d;
        Box *box;
    } m_u;
    Kind m_kind = Kind::None;
};

// The numeric views of a text, shared with the settings store and the importers.
namespace ValueViews {
// The number written at the start of a text, after blanks; with `exponent` a following
// "e±digits" counts too (the reading of the settings store).
double floatFromText(QStringView text, bool exponent = false);
qint64 integerFromText(QStringView text);
bool boolFromText(QStringView text);
// A float cut to an integer, saturating; NaN gives 0.
qint64 truncatedInteger(double value);
} // namespace ValueViews

Q_DECLARE_METATYPE(Value)
