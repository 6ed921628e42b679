// Feeds arbitrary bytes to the XML property-list reader and on to the archive decoder: both must
// refuse or accept, never crash, recurse without bound or read outside the data; what the reader
// accepts is a binary list that the binary reader opens.
#include "model/model.h"
#include "platform/binaryplistreader.h"
#include "platform/xmlplistreader.h"

#include <QLoggingCategory>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("kolvar.archive.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    for (XmlPlistReader::Uids uids : {XmlPlistReader::Uids::Keep, XmlPlistReader::Uids::Convert}) {
        const XmlPlistReader::Result result =
            XmlPlistReader::toBinary(bytes, uids, KeyedArchive::maxDepth);
        if (result.ok()) {
            BinaryPlistReader reader;
            QString error;
            if (!reader.open(result.value, &error))
                std::abort();
        }
    }
    const KeyedArchive::Result archive = Model::unarchive(bytes);
    if (archive.ok())
        (void)KeyedArchive::archive(archive.value);
    return 0;
}
