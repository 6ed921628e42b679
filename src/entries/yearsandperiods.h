#pragma once

#include "platform/recordlistref.h"
#include "platform/value.h"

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
    // Open the help drawer with the year (period) window.
    static inline const QString yearHelpDrawerKey = QStringLiteral("prefsAlwaysShowYearHelpDawer");
    static inline const QString tabHelpDrawerKey = QStringLiteral("prefsAlwaysShowTabHelpDawer");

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

    // The labels the year window offers: from ten years back to two ahead of `currentYear`, and
    // every label the client's years already carry (`existing`), so that an older year shows its
    // own; in ascending order, each once.
    static QStringList yearLabels(int currentYear, const QStringList &existing = {});
    // The period titles the VAT return recognises: the months, the quarters and the whole year.
    static QStringList periodTitles();
    // The same and, at the end, a title of the period's own that is none of them.
    static QStringList periodTitles(const QString &own);

    // A year or period open in its window, from opening to "OK" or leaving: the record itself
    // (not whatever is selected later), the list it lives in, whether the opening made it and
    // the label it had.
    class LabelEdit
    {
    public:
        LabelEdit() = default;
        // The selected record of `controller`; `isNew` when addYear or addList just made it.
        LabelEdit(const ListController &controller, const QString &key, bool isNew);

        RecordPtr record() const { return m_record; }
        bool isOpen() const { return bool(m_record); }
        bool isNew() const { return m_isNew; }
        // Writes the label chosen in the window into the record (through `controller`, so that
        // its views follow).
        void choose(ListController &controller, const QString &label) const;
        // The window is left without "OK": a record the opening made is removed from its list,
        // one that existed gets back the label it had. Ends the edit.
        void leave(ListController &controller);
        // "OK" took the label: the edit ends and the record stays as it is.
        void finish() { *this = LabelEdit(); }

    private:
        RecordPtr m_record;
        RecordListRef m_list;
        QString m_key;
        Value m_original;
        bool m_isNew = false;
    };

private:
    Outcome deleteSelected(ListController &controller, const QString &title, const QString &text);

    ListController &m_years;
    ListController &m_lists;
    Settings &m_settings;
};
