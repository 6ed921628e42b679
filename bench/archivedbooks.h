#pragma once

#include "app/exchangearchives.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Books made entry by entry lie in memory in the order they were made: the entries of one
// period among those of every other. The program reads its books from an archive, record after
// record as they are stored, so the benchmarks pass theirs through the archive too and walk
// memory as the running program does.
namespace ArchivedBooks {

template<typename T, typename Encode, typename Read>
T reread(const T &records, Encode encode, Read read)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("books"));
    const QString error = ExchangeArchives::writeFile(path, encode(records));
    auto result = read(path);
    if (!error.isEmpty() || !result.error.isEmpty() || !result.value) {
        std::fprintf(stderr, "books not read back: %s%s\n", qPrintable(error),
                     qPrintable(result.error));
        std::exit(1);
    }
    return result.value;
}

inline YearPtr reread(const YearPtr &year)
{
    return reread(year, ExchangeArchives::encodeYear, ExchangeArchives::readYear);
}

inline ThelistPtr reread(const ThelistPtr &period)
{
    return reread(period, ExchangeArchives::encodePeriod, ExchangeArchives::readPeriod);
}

} // namespace ArchivedBooks
