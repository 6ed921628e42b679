/*
 * Tests single values of a parsed property list by their exact QVariant type, without conversion.
 * check() looks a key up, lets valueFits() judge what it finds and turns a mismatch into a German
 * message; fits() gives the same verdict alone. mapOf() and listOf() then open the containers
 * without copying them.
 */
#include "import/plistcheck.h"

#include "foundation/amountreader.h"

#include <QDateTime>
#include <QObject>
#include <cmath>

namespace PlistCheck {

// Only the two types PlistLoader makes of integers and reals count; a truth value or a text
// holding digits does not.
bool isNumber(const QVariant &value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
}

QString text(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::LongLong)
        return QString::number(value.toLongLong());
    return QString();
}

namespace {

bool valueFits(const QVariant &value, Kind kind)
{
    bool fits = false;
    switch (kind) {
    case Kind::Text:
        fits = value.typeId() == QMetaType::QString;
        break;
    case Kind::Number:
        fits = isNumber(value);
        break;
    case Kind::Amount:
        fits = isNumber(value) && AmountReader::checked(value.toDouble()).has_value();
        break;
    case Kind::Integer:
        fits = value.typeId() == QMetaType::LongLong;
        break;
    case Kind::TextOrInteger:
        fits = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::LongLong;
        break;
    case Kind::Bool:
        fits = value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::LongLong;
        break;
    case Kind::Date:
        fits = value.typeId() == QMetaType::QDateTime;
        break;
    case Kind::ArrayOfDictionaries:
        fits = value.typeId() == QMetaType::QVariantList;
        if (fits) {
            // One element that is no dictionary spoils the whole array; an empty array fits.
            for (const QVariant &element : listOf(value))
                fits = fits && element.typeId() == QMetaType::QVariantMap;
        }
        break;
    }
    return fits;
}

} // namespace

bool fits(const QVariant &value, Kind kind)
{
    return valueFits(value, kind);
}

// The reference points into `value` itself, so it must not be used after that variant is changed
// or gone.
const QVariantMap &mapOf(const QVariant &value)
{
    static const QVariantMap none;
    return value.typeId() == QMetaType::QVariantMap
               ? *static_cast<const QVariantMap *>(value.constData())
               : none;
}

const QVariantList &listOf(const QVariant &value)
{
    static const QVariantList none;
    return value.typeId() == QMetaType::QVariantList
               ? *static_cast<const QVariantList *>(value.constData())
               : none;
}

// An optional key may be absent, but once present its value must fit as strictly as a required
// one.
QString check(const QVariantMap &map, const QString &key, Kind kind, bool required,
              const QString &record)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd()) {
        return required ? QObject::tr("%1: „%2“ fehlt").arg(record, key) : QString();
    }
    if (valueFits(*it, kind))
        return QString();
    // A number beyond the bound is named as such, as the CSV import names its rows.
    if (kind == Kind::Amount && isNumber(*it) && !std::isnan(it->toDouble()))
        return QObject::tr("%1: „%2“ zu groß (höchstens %3)")
            .arg(record, key, AmountReader::boundText());
    return QObject::tr("%1: „%2“ hat einen unpassenden Wert").arg(record, key);
}

} // namespace PlistCheck
