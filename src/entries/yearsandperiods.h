#pragma once

#include <QString>
#include <QStringList>

class ListController;
class Settings;

// Creating, checking and deleting the years of a client and the periods of a year, through the
// list controllers the windows show. Refusals and confirmations go through the alert service.
class YearsAndPeriods
{
public:
    // What came of an action. NothingSelected: nothing to act on; the caller beeps.
    enum class Outcome { Done, Refused, NothingSelected };

    // First-steps flags and the tabs of the two windows.
    static inline const QString firstYearSetKey = QStringLiteral("firstYearSet");
    static inline const QString firstListSetKey = QStringLiteral("firstListSet");
    static inline const QString yearTabKey = QStringLiteral("prefsSelectedYearTabTag");
    static inline const QString listTabKey = QStringLiteral("prefsSelectedTabTabTag");

    YearsAndPeriods(ListController &years, ListController &lists, Settings &settings);

    // A new year (new period of the selected year), added and selected; its label is chosen in
    // the window afterwards.
    Outcome addYear();
    Outcome addList();
    // Whether the label chosen in the window may close it (at least two characters).
    static Outcome closeYear(const QString &label);
    static Outcome closeList(const QString &title);
    // Prepares the window for the selected year or period.
    Outcome editYear();
    Outcome editList();
    // Removes the selected year (period) with everything in it, after the user confirms.
    Outcome deleteYear();
    Outcome deleteList();

    // The labels the year window offers: from ten years back to two ahead of `currentYear`.
    static QStringList yearLabels(int currentYear);
    // The period titles the VAT return recognises: the months, the quarters and the whole year.
    static QStringList periodTitles();

private:
    Outcome deleteSelected(ListController &controller, const QString &title, const QString &text);

    ListController &m_years;
    ListController &m_lists;
    Settings &m_settings;
};
