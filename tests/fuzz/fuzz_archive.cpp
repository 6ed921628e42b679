// Feeds arbitrary bytes to the keyed-archive decoder: it must refuse or accept, never crash,
// hang or read outside the data.
#include "model/model.h"

#include <QLoggingCategory>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Every refused input would log a line; the fuzzer runs faster without them.
    QLoggingCategory::setFilterRules(QStringLiteral("kolvar.archive.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    const KeyedArchive::Result result = Model::unarchive(bytes);
    if (result.ok()) {
        // Whatever was accepted can be written again.
        (void)KeyedArchive::archive(result.value);
    }
    return 0;
}
