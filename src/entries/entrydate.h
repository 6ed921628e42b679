#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The dates of the entry window, written "TT.MM.JJJJ".
namespace EntryDate {

// "15.01.2026", "15.1.2026" and "15.01.26" (a two-digit year is one of 2000 to 2099) are
// 15 January 2026; day and month take one or two digits. Anything else, and a day the month
// lacks ("31.02.2026"), is no date.
std::optional<QDate> parse(const QString &text);

// "15.01.2026".
QString text(QDate date);

} // namespace EntryDate
