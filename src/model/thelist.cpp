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
    m_items = list ? makeList<Item>(*list) : makeList<Item>();
}

void Thelist::setFiles(const RecordList<File> &list)
{
    m_files = list ? makeList<File>(*list) : makeList<File>();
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
    std::optional<QList<std::shared_ptr<Item>>> items;
    if (!coder.decodeList(kItems, items))
        return false;
    m_items = makeList<Item>(items.value_or(QList<std::shared_ptr<Item>>()));
    std::optional<QList<std::shared_ptr<File>>> files;
    if (!coder.decodeList(kFiles, files))
        return false;
    m_files = makeList<File>(files.value_or(QList<std::shared_ptr<File>>()));
    return true;
}
