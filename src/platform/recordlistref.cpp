#include "platform/recordlistref.h"

qsizetype RecordListRef::indexOf(const RecordPtr &record) const
{
    const qsizetype count = size();
    for (qsizetype i = 0; i < count; ++i) {
        if (m_access->at(i) == record)
            return i;
    }
    return -1;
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
    if (!accepts(record) || index < 0 || index > size())
        return false;
    m_access->insert(index, record);
    return true;
}
