#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <bit>

// The bits of a single-precision amount: amounts are compared exactly, and −0 apart from +0.
inline quint32 bits(double value)
{
    return std::bit_cast<quint32>(float(value));
}

// A settings file of its own for the running test function and data row.
inline QString settingsPath(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("%1-%2.conf")
                            .arg(QString::fromUtf8(QTest::currentTestFunction()),
                                 QString::fromUtf8(QTest::currentDataTag())));
}
