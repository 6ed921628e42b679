#pragma once

// Reads a written workbook back through openpyxl (tests/export/dump_workbook.py): its cells,
// formats and sheets as JSON; empty when the reader fails, with its error in the test log.

#include "app/processend.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace WorkbookDump {

inline QJsonObject read(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(KOLVAR_TEST_DATA "/../export/dump_workbook.py"), path});
    const ProcessEnd end = waitForEnd(process, 60000);
    if (!end.succeeded()) {
        qWarning().noquote() << end.describe() << process.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

} // namespace WorkbookDump
