#pragma once

#include <QString>

// Cleaning of single cell texts read from CSV files.
namespace StrippedCSV {

// The text without a leading double quote and then without a trailing one, each only where
// present.
QString strippedCSVString(const QString &text);
// As strippedCSVString(), and then without any blank or percent sign.
QString strippedIllegalString(const QString &text);

} // namespace StrippedCSV
