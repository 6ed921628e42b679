#include "model/year.h"

#include "model/file.h"
#include "model/item.h"
#include "model/thelist.h"

namespace {

const QString kThelists = QStringLiteral("thelists");
const QString kFiles = QStringLiteral("files");
const QString kItems = QStringLiteral("items");
const QString kArray = QStringLiteral("array");

} // namespace

Year::Year()
{
    static const Template defaults =
        makeTemplate(QList<Default>{
                         {"check", Value::Kind::Text, "2015"},
                         {"dateValue", Value::Kind::Text, ""},
                         {"comment", Value::Kind::Text, ""},
                         {"image", Value::Kind::Image, "miniYearTemplate"},
                         {"date", Value::Kind::Date},
                         {"taxBool", Value::Kind::Bool, "", 0},
                     } +
                     periodSums() + numbered("misc", 9, Value::Kind::Text));
    applyTemplate(defaults);
    m_thelists = makeList<Thelist>();
    m_files = makeList<File>();
    m_items = makeList<Item>();
    m_array = makeList<Record>();
}

void Year::setThelists(const RecordList<Thelist> &list)
{
    m_thelists = copiedList(list);
}

void Year::setFiles(const RecordList<File> &list)
{
    m_files = copiedList(list);
}

void Year::setItems(const RecordList<Item> &list)
{
    m_items = copiedList(list);
}

void Year::setArray(const RecordList<Record> &list)
{
    m_array = list;
}

void Year::encodeWithCoder(KeyedEncoder &coder) const
{
    Record::encodeWithCoder(coder);
    coder.encodeList(kThelists, m_thelists);
    coder.encodeList(kFiles, m_files);
    coder.encodeList(kItems, m_items);
    coder.encodeList(kArray, m_array);
}

bool Year::initWithCoder(KeyedDecoder &coder)
{
    if (!Record::initWithCoder(coder))
        return false;
    return decodeCopiedList(coder, kThelists, m_thelists) &&
           decodeCopiedList(coder, kFiles, m_files) && decodeCopiedList(coder, kItems, m_items) &&
           decodeKeptList(coder, kArray, m_array);
}
