#pragma once

#include "export/datevbatch.h"
#include "export/exportlines.h"
#include "model/thelist.h"
#include "platform/encodings.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <functional>

// The year's export files over the period export's writers: CSV, CSV Mac and XML period by
// period in stored order, each period by date, without the unpaid mark and with the XML rows
// numbered through the year; the workbook in the same order under the export title; the DATEV
// batch in date order across the whole year.
namespace YearFiles {

struct Input
{
    QString yearLabel;
    QList<ThelistPtr> periods; // in stored order
    QString title;             // sheet name and title cell of the workbook
    DatevSettings datev;
    bool openSums = false;
    QDateTime now;
    QLocale locale;
    // Gets the share done (0 to 1) between periods and before the file is written; once it
    // answers false nothing is written. Without one the work goes on.
    std::function<bool(double)> progress;
};

struct Outcome
{
    QString writtenPath;
    QString error;  // for "Fehler!"; nothing was written
    QString notice; // for "Hinweis!"; written, but characters were lost
};

// `encoding` is the file's: titles keep every character it holds.
ExportLines csvLines(const Input &input, bool mac,
                     Encodings::Encoding encoding = Encodings::Encoding::Windows1252);
ExportLines xmlLines(const Input &input);
ExportLines datevLines(const Input &input);

// Writes the year export kind (2 CSV, 9 CSV Mac, 3 XML, 5 workbook, 99 DATEV beside the chosen
// file) to the path the save panel returned. A write stopped by the input's progress leaves the
// path as it was and the outcome empty.
Outcome write(qint64 kind, const QString &chosenPath, const Input &input);

} // namespace YearFiles
