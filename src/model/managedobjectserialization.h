#pragma once

#include "platform/record.h"

#include <QList>
#include <QVariant>
#include <QVariantMap>

// Records as nested dictionaries and back: the object-graph serialization of a general
// utility, kept over the record classes (entity = record class, attributes = `properties`,
// to-many relationships = child lists). A dictionary holds "class" (the class name), each
// non-empty attribute as a `Value`, and each child list as a list of dictionaries of the
// records not written before in the same run. The program itself does not use it.
class ManagedObjectSerialization
{
public:
    // The stand-in for an object context: the records made while reading, in order.
    using Context = QList<RecordPtr>;
    using History = QList<const Record *>;

    static inline const QString classKey = QStringLiteral("class");
    // Keys beginning with this hold a date as seconds since 2001-01-01 00:00 UTC.
    static inline const QString datePrefix = QStringLiteral("dAtEaTtr:");
    // The generic object class; read back as an entry.
    static inline const QString genericClass = QStringLiteral("NSManagedObject");

    // Each call starts a run of its own.
    static QVariantMap toDictionary(const Record &record);
    // Within a run: records already in `history` are left out; null starts a run of its own.
    static QVariantMap toDictionaryWithTraversalHistory(const Record &record, History *history);

    // Makes the record of the dictionary's class (the generic class: an entry) into `context`
    // and fills it; null for a class that is no record class.
    static RecordPtr createManagedObjectFromDictionary(const QVariantMap &dictionary,
                                                       Context &context);
    // Sets the record's attributes and child lists from the dictionary; records it makes go
    // into `context` too.
    static void populateFromDictionary(Record &record, const QVariantMap &dictionary,
                                       Context &context);
    // The value to set under `key`: a date for a key with the date prefix, else the value.
    static QVariant decodedValueFrom(const QVariant &value, const QString &key);
};
