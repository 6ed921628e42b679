/*
 * Turns wall-clock dates and times into local instants. addMonths() and addDays() change only the
 * date and let dateTime() settle repeated or skipped hours.
 */
#include "foundation/localtime.h"

namespace LocalTime {

QDateTime dateTime(QDate date, QTime time, std::optional<int> preferredOffset)
{
    if (!date.isValid() || !time.isValid())
        return {};
    if (preferredOffset) {
        const QDateTime local =
            QDateTime(date, time, Qt::OffsetFromUTC, *preferredOffset).toLocalTime();
        // The offset counts only if it reproduces the requested wall time; otherwise the system's
        // rules decide.
        if (local.date() == date && local.time() == time)
            return local;
    }
    const QDateTime direct(date, time, Qt::LocalTime);
    if (direct.isValid())
        return direct;
    // Read the skipped wall time with the offset in force before the change.
    const qint64 wallAsUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    // Looks 24 hours back to get an offset from before the change.
    const int offsetBefore =
        QDateTime::fromMSecsSinceEpoch(wallAsUtc - 86'400'000, Qt::LocalTime).offsetFromUtc();
    // If 02:30 is skipped when UTC+1 becomes UTC+2, this gives 01:30 UTC, which reads 03:30
    // locally.
    return QDateTime::fromMSecsSinceEpoch(wallAsUtc - offsetBefore * qint64(1000), Qt::LocalTime);
}

QDateTime addMonths(const QDateTime &date, qint64 months)
{
    if (!date.isValid())
        return {};
    const QDateTime local = date.toLocalTime();
    // Passing the original offset keeps a time in the repeated hour on the same side of the change
    // where possible.
    return dateTime(local.date().addMonths(int(months)), local.time(), local.offsetFromUtc());
}

QDateTime addDays(const QDateTime &date, qint64 days)
{
    if (!date.isValid())
        return {};
    const QDateTime local = date.toLocalTime();
    return dateTime(local.date().addDays(days), local.time(), local.offsetFromUtc());
}

} // namespace LocalTime
