/*
 * Forwards each call to the wrapped typed list, with a handle that wraps none reading as empty.
 */
#include "platform/recordlistref.h"

qsizetype RecordListRef::indexOf(const RecordPtr &record) const
{
    return m_access ? m_access->indexOf(record.get()) : -1;
}

QList<RecordPtr> RecordListRef::toList() const
{
    QList<RecordPtr> result;
    const qsizetype count = size();
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        result.append(m_access->at(i));
    return result;
}

bool RecordListRef::insert(qsizetype index, const RecordPtr &record)
{
    // accepts() is false without a list, so m_access is set below; index == size() appends.
    if (!accepts(record) || index < 0 || index > size())
        return false;
    m_access->insert(index, record);
    return true;
}
