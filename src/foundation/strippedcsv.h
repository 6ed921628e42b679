#pragma once

#include <QString>
#include <QStringView>

// Cleaning of single cell texts read from CSV files.
namespace StrippedCSV {

// The text without a leading double quote and then without a trailing one, each only where
// present.
QString strippedCSVString(const QString &text);
QStringView strippedCSVString(QStringView text);
// As strippedCSVString(), and then without any blank or percent sign.
QString strippedIllegalString(const QString &text);

} // namespace StrippedCSV
