#pragma once

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Runs the test object `Test` on the offscreen platform with the screens `screensJson` lays out
// (the platform's configuration file: {"screens": [{"name", "x", "y", "width", "height"}, …]}).
template <typename Test>
int execOnScreens(int argc, char *argv[], const char *screensJson)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(screensJson);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
