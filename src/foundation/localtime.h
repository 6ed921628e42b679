#pragma once

#include <QDateTime>
#include <optional>

// Wall-clock arithmetic in the system time zone, shared by the date helpers.
namespace LocalTime {

// The local instant of a wall-clock date and time. An ambiguous wall time (the hour repeated by
// a change to winter time) takes `preferredOffset` (seconds east of UTC) when that offset gives
// this wall time; a wall time skipped by a change to summer time is moved forward by the change.
QDateTime dateTime(QDate date, QTime time, std::optional<int> preferredOffset = {});

// Calendar addition of months: the day is pinned to the end of a shorter month and the wall
// time is kept.
QDateTime addMonths(const QDateTime &date, qint64 months);
// Calendar addition of days: the wall time is kept across a change of daylight-saving time.
QDateTime addDays(const QDateTime &date, qint64 days);

} // namespace LocalTime
