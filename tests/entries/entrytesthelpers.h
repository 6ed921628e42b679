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

#ifdef QT_WIDGETS_LIB
// Types `text` into the widget key by key, umlauts included (QTest::keyClicks knows ASCII only).
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
#endif
