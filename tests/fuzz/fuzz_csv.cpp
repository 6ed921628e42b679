// Feeds arbitrary files to the CSV parser. The first byte chooses the read size, the encoding
// and the delimiter; the rest is the file. Besides never crashing, the parser must give the same
// answer whatever the read size, and a failed parse gives no rows.
#include "foundation/csvparser.h"

#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

// The process id keeps fuzzers that run side by side from overwriting each other's file, and the
// static builds the path only once.
QString inputPath()
{
    static const QString path = QDir::tempPath()
                                + QStringLiteral("/kolvar-fuzz-csv-%1.csv").arg(::getpid());
    return path;
}

CSVParser::Result parse(int bufferSize, Encodings::Encoding encoding, char delimiter)
{
    // A new parser for each call keeps state from one read size out of the next run.
    CSVParser parser;
    parser.setBufferSize(bufferSize);
    parser.setEncoding(encoding);
    parser.setDelimiter(delimiter);
    if (!parser.openFile(inputPath()))
        std::abort();
    return parser.parseFile();
}

// Failures match when kind and line agree, successes when the rows do.
bool sameAnswer(const CSVParser::Result &a, const CSVParser::Result &b)
{
    if (a.ok() != b.ok())
        return false;
    if (!a.ok())
        return a.error->kind == b.error->kind && a.error->line == b.error->line;
    return a.rows == b.rows;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The low four bits give a read size of 1 to 16 bytes, the next two the encoding and the top
    // two the delimiter. For example, 0x93 means 4 bytes, Latin1 and ';'.
    const uint8_t control = data[0];
    QFile file(inputPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    // Closing flushes the data, which must be on disk before the parser opens the path.
    file.close();

    static const Encodings::Encoding encodings[] = {Encodings::Encoding::Windows1252,
                                                    Encodings::Encoding::Latin1,
                                                    Encodings::Encoding::MacRoman,
                                                    Encodings::Encoding::Utf8};
    static const char delimiters[] = {0, ',', ';', '\t'};
    const Encodings::Encoding encoding = encodings[(control >> 4) & 3];
    const char delimiter = delimiters[(control >> 6) & 3];
    const int bufferSize = 1 + (control & 0x0f);

    // Tiny reads split characters, quotes and line ends between two buffers; the default size
    // serves as the reference.
    const CSVParser::Result small = parse(bufferSize, encoding, delimiter);
    const CSVParser::Result large = parse(CSVParser::DefaultBufferSize, encoding, delimiter);
    if (!sameAnswer(small, large))
        std::abort();
    // sameAnswer does not look at the rows of failed parses, so they are checked here.
    if (!small.ok() && !small.rows.isEmpty())
        std::abort();
    for (const QStringList &row : small.rows) {
        if (row.isEmpty())
            std::abort();
    }
    // Reached only when the checks pass; an abort leaves the input file in place.
    QFile::remove(inputPath());
    return 0;
}
