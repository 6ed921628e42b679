/*
 * Turns a record and the records below it into nested QVariantMaps, and builds records again from
 * such maps. Writing goes depth first, and one history of visited addresses is shared through the
 * whole run, so a cycle ends and a shared record appears once. Reading looks up the class name in
 * Model::classes(), makes the record, notes it in the caller's context and then fills it, calling
 * itself for nested maps. Attributes pass through decodedValueFrom and valueOf before they are
 * set.
 */
#include "model/managedobjectserialization.h"

#include "model/item.h"
#include "model/model.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSerialization, "kolvar.model.serialization")

namespace {

// A plain Qt value as a record value of its kind.
Value valueOf(const QVariant &variant)
{
    // Tested before the switch because the id of a custom type is assigned at run time and cannot
    // be a case label. Attributes written by toDictionary arrive here already as a Value and pass
    // through with their kind intact.
    if (variant.typeId() == qMetaTypeId<Value>())
        return variant.value<Value>();
    switch (variant.typeId()) {
    case QMetaType::QString:
        return Value::text(variant.toString());
    case QMetaType::Bool:
        return Value::fromBool(variant.toBool());
    case QMetaType::Int:
        return Value::fromInt(variant.toInt());
    case QMetaType::LongLong:
        return Value::fromInteger(variant.toLongLong());
    case QMetaType::Float:
        return Value::fromFloat(variant.toFloat());
    case QMetaType::Double:
        return Value::fromDouble(variant.toDouble());
    case QMetaType::QDateTime:
        return Value::date(variant.toDateTime());
    case QMetaType::QByteArray:
        return Value::data(variant.toByteArray());
    default:
        return Value::other(variant);
    }
}

} // namespace

QVariantMap ManagedObjectSerialization::toDictionary(const Record &record)
{
    return toDictionaryWithTraversalHistory(record, nullptr);
}

QVariantMap ManagedObjectSerialization::toDictionaryWithTraversalHistory(const Record &record,
                                                                         History *history)
{
    const ChildListTable &lists = record.childLists();
    const Properties &properties = record.properties();
    History own;
    const bool ownsHistory = history == nullptr;
    if (ownsHistory) {
        history = &own;
        history->reserve(properties.size() + lists.size() + 1);
    }
    // Recorded before the lists are walked, so a descendant that leads back to this record finds
    // it here and the recursion ends.
    history->append(&record);

    QVariantMap dictionary;
    dictionary.insert(classKey, record.className());
    for (qsizetype i = 0; i < properties.size(); ++i) {
        const Value &value = properties.valueAt(i);
        if (!value.isNull())
            dictionary.insert(properties.keyAt(i), QVariant::fromValue(value));
    }
    for (const ChildListEntry &list : lists) {
        std::vector<RecordPtr> members;
        if (!list.elements(record, members))
            continue; // no list: no relationship value
        QVariantList written;
        for (const RecordPtr &member : members) {
            // Compared by address: a record held by two lists is written in the first and left out
            // of the second, while two equal but separate records are both written.
            if (member && !history->contains(member.get()))
                written.append(toDictionaryWithTraversalHistory(*member, history));
        }
        // An empty list still gets its key, which keeps it apart from a record without that list.
        dictionary.insert(list.key, written);
    }
    if (ownsHistory)
        history->clear();
    return dictionary;
}

RecordPtr ManagedObjectSerialization::createManagedObjectFromDictionary(
    const QVariantMap &dictionary, Context &context)
{
    QString className = dictionary.value(classKey).toString();
    if (className == genericClass)
        className = Item::staticClassName();
    const RecordPtr record = std::dynamic_pointer_cast<Record>(Model::classes().make(className));
    if (!record) {
        qCWarning(lcSerialization) << "no record class" << className;
        return nullptr;
    }
    // Added before filling, so a parent stands ahead of its children: a Thelist with two entries
    // gives the list, then the entries.
    context.append(record);
    populateFromDictionary(*record, dictionary, context);
    return record;
}

void ManagedObjectSerialization::populateFromDictionary(Record &record,
                                                        const QVariantMap &dictionary,
                                                        Context &context)
{
    const ChildListTable &lists = record.childLists();
    const auto listNamed = [&lists](const QString &key) -> const ChildListEntry * {
        for (const ChildListEntry &list : lists) {
            if (list.key == key)
                return &list;
        }
        return nullptr;
    };
    // Adds records to the child list of that name, making the list when the record has none.
    const auto addTo = [&record](const ChildListEntry &list, const QList<RecordPtr> &added) {
        // Existing members come first and the new ones follow, so filling the same record twice
        // lengthens its lists instead of replacing them.
        std::vector<RecordPtr> members;
        list.elements(record, members);
        members.insert(members.end(), added.begin(), added.end());
        list.assign(record, members.data(), qsizetype(members.size()), true);
    };

    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        const QString &key = it.key();
        const QVariant &value = it.value();
        if (key == classKey || !value.isValid() || value.isNull())
            continue;
        if (value.typeId() == QMetaType::QVariantMap) {
            // A single related record: our records hold those only in their lists.
            const RecordPtr related = createManagedObjectFromDictionary(value.toMap(), context);
            if (const ChildListEntry *list = listNamed(key); list && related)
                addTo(*list, {related});
            continue;
        }
        if (value.typeId() == QMetaType::QVariantList) {
            QList<RecordPtr> related;
            for (const QVariant &element : value.toList()) {
                if (const RecordPtr made =
                        createManagedObjectFromDictionary(element.toMap(), context))
                    related.append(made);
            }
            // The records have been made and stand in the context by now, even when no list takes
            // them.
            if (const ChildListEntry *list = listNamed(key))
                addTo(*list, related);
            else
                qCWarning(lcSerialization) << record.className() << "has no list" << key;
            continue;
        }
        record.setValue(key, valueOf(decodedValueFrom(value, key)));
    }
}

QVariant ManagedObjectSerialization::decodedValueFrom(const QVariant &value, const QString &key)
{
    if (!key.startsWith(datePrefix))
        return value;
    const Value number = valueOf(value);
    // A Date is taken back to seconds and other kinds are read as a number, so both forms give the
    // same date: 86400 becomes 2001-01-02 00:00 UTC.
    const double seconds = number.kind() == Value::Kind::Date ? number.secondsSinceReferenceDate()
                                                              : number.floatValue();
    return QVariant::fromValue(Value::date(seconds));
}
