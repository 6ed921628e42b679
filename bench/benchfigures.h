#pragma once

#include <QByteArray>
#include <QFile>

#include <cstdio>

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
