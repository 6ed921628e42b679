#include "model/cashbook.h"

#include "model/cashbookitem.h"
#include "model/file.h"

namespace {

const QString kItems = QStringLiteral("items");
const QString kFiles = QStringLiteral("files");

} // namespace

Cashbook::Cashbook()
{
    static const Template defaults =
        makeTemplate(QList<Default>{
                         {"title", Value::Kind::Text, ""},
                         {"kassenbestand", Value::Kind::Float, "", 0},
                         {"date", Value::Kind::Date},
                         {"image", Value::Kind::Image, "miniTabTemplate"},
                         {"taxBool", Value::Kind::Bool, "", 0},
                     } +
                     periodSums() +
                     QList<Default>{
                         {"voranmeldungComment", Value::Kind::Text, ""},
                     } +
                     numbered("misc", 9, Value::Kind::Text));
    applyTemplate(defaults);
    m_items = makeList<CashBookItem>();
    m_files = makeList<File>();
}

void Cashbook::setItems(const RecordList<CashBookItem> &list)
{
    m_items = copiedList(list);
}

void Cashbook::setFiles(const RecordList<File> &list)
{
    m_files = copiedList(list);
}

void Cashbook::encodeWithCoder(KeyedEncoder &coder) const
{
    Record::encodeWithCoder(coder);
    coder.encodeList(kItems, m_items);
    coder.encodeList(kFiles, m_files);
}

bool Cashbook::initWithCoder(KeyedDecoder &coder)
{
    if (!Record::initWithCoder(coder))
        return false;
    return decodeCopiedList(coder, kItems, m_items) && decodeCopiedList(coder, kFiles, m_files);
}
