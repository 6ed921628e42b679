#pragma once

#include "platform/record.h"

#include <QByteArray>

// The record classes as a whole: which classes an archive may hold, and duplication.
namespace Model {

// The eleven record classes, by archived class name.
const ClassRegistry &classes();

// Decodes an archive of records; anything but the record classes and plain Foundation values
// is refused, and with Sharing::Refuse any record, record list or dictionary named twice.
inline KeyedArchive::Result unarchive(const QByteArray &data,
                                      KeyedArchive::Sharing sharing = KeyedArchive::Sharing::Keep)
{
    return KeyedArchive::unarchive(data, classes(), sharing);
}

// A deep copy made through the archive: exactly the keys of the source, new child records.
RecordPtr duplicateRecord(const RecordPtr &record);

template<class T> std::shared_ptr<T> duplicate(const std::shared_ptr<T> &record)
{
    return std::static_pointer_cast<T>(duplicateRecord(record));
}

} // namespace Model
