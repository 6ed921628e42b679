#pragma once

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <vector>

// Figures are machine output and are read back by the benchmarks' own parents: written without
// the process locale, which on a German desktop writes "1,5".
inline void printFigure(const QByteArray &name, double value, int decimals)
{
    std::printf("%s: %s\n", name.constData(), QByteArray::number(value, 'f', decimals).constData());
}

// The high-water mark of this process's memory, from /proc (a started child's resource usage
// would include what its parent held at the fork); -1 when it cannot be read.
inline double peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Pushes what earlier runs left in the processor's caches out, so that a small run does not find
// its records cached from the run before while a large one fetches them from memory: each timed
// run starts as an export the user starts does, on records in memory. Writes through more memory
// than a processor's last-level cache holds.
inline void evictCaches()
{
    static std::vector<unsigned char> sweep(size_t(256) << 20);
    static unsigned char round = 0;
    ++round;
    for (size_t i = 0; i < sweep.size(); i += 64)
        sweep[i] = static_cast<unsigned char>(sweep[i] + round);
    volatile unsigned char keep = sweep[size_t(round) * 64 % sweep.size()];
    (void)keep;
}
