#include "model/thelist.h"

#include "model/file.h"
#include "model/item.h"

namespace {

const QString kItems = QStringLiteral("items");
const QString kFiles = QStringLiteral("files");

} // namespace

Thelist::Thelist()
{
    static const Template defaults =
        makeTemplate(QList<Default>{
                         {"title", Value::Kind::Text, ""},
                         {"comment", Value::Kind::Text, ""},
                         {"date", Value::Kind::Date},
                         {"image", Value::Kind::Image, "miniList"},
                         {"taxBool", Value::Kind::Bool, "", 0},
                     } +
                     periodSums() +
                     QList<Default>{
                         {"voranmeldungComment", Value::Kind::Text, ""},
                     } +
                     numbered("misc", 9, Value::Kind::Text));
    applyTemplate(defaults);
    m_items = makeList<Item>();
    m_files = makeList<File>();
}

void Thelist::setItems(const RecordList<Item> &list)
{
    m_items = copiedList(list);
}

void Thelist::setFiles(const RecordList<File> &list)
{
    m_files = copiedList(list);
}

void Thelist::encodeWithCoder(KeyedEncoder &coder) const
{
    Record::encodeWithCoder(coder);
    coder.encodeList(kItems, m_items);
    coder.encodeList(kFiles, m_files);
}

bool Thelist::initWithCoder(KeyedDecoder &coder)
{
    if (!Record::initWithCoder(coder))
        return false;
    return decodeCopiedList(coder, kItems, m_items) && decodeCopiedList(coder, kFiles, m_files);
}
