/*
 * Tells whether the books have begun, from a stored flag or else from a search for a first entry.
 */
#include "app/firststeps.h"

#include "app/controllertree.h"
#include "app/entrysettings.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/settings.h"

namespace FirstSteps {

namespace {

bool booksHoldEntries(const ControllerTree &controllers)
{
    // Missing years, periods and lists count as empty, and the first entry found ends the search.
    for (const YearPtr &year : controllers.currentYears()) {
        if (!year || !year->thelists())
            continue;
        for (const ThelistPtr &period : *year->thelists())
            if (period && period->items() && !period->items()->isEmpty())
                return true;
    }
    return false;
}

} // namespace

bool done(const Settings &settings, const ControllerTree &controllers)
{
    return settings.boolForKey(EntrySettings::firstStepsDone) || booksHoldEntries(controllers);
}

void noteImported(Settings &settings, int appended)
{
    // Zero leaves the flag alone, so an import without entries never takes back finished steps.
    if (appended > 0)
        settings.setBool(EntrySettings::firstStepsDone, true);
}

} // namespace FirstSteps
