/*
 * Adds up net income and expenses of the entries in the given periods, per calendar month and in
 * total, and supplies the percentage and text helpers used to display them.
 */
#include "ledgers/yearlyoverview.h"

#include "ledgers/ledgertext.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"

#include <cmath>

namespace YearlyOverview {

Overview generate(const QList<RecordPtr> &periods)
{
    Overview overview;
    for (const RecordPtr &record : periods) {
        const auto *period = dynamic_cast<const Thelist *>(record.get());
        if (!period || !period->items())
            continue;
        for (const ItemPtr &entry : *period->items()) {
            if (!entry)
                continue;
            const double income = entry->floatValue(ItemKey::incomeWithout);
            const double expense = entry->floatValue(ItemKey::expenseWithout);
            overview.income += income;
            overview.expense += expense;
            // The totals are already raised here, so an entry without a valid date counts in the
            // year but in no month, and the months can add up to less than the total.
            const QDateTime date = entry->value(ItemKey::date).toDateTime();
            if (!date.isValid())
                continue;
            // Only the month is looked at, not the year: January entries of two different years
            // share index 0.
            Month &month = overview.months[date.toLocalTime().date().month() - 1];
            month.income += income;
            month.expense += expense;
            month.hasEntries = true;
        }
    }
    return overview;
}

int barValue(double part, double total)
{
    const double share = part / total * 100.0;
    // Tested before clamping, which would turn an infinite share into 100. 0 of 0 gives -1, while
    // -50 of -200 gives 25 because the signs cancel.
    if (!std::isfinite(share))
        return -1;
    return int(std::lround(std::clamp(share, 0.0, 100.0)));
}

QString sumText(double value)
{
    return LedgerText::amount(value, true);
}

} // namespace YearlyOverview
