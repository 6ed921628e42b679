/*
 * Adds, checks and deletes years and periods through two list controllers, which it holds by
 * reference together with the settings, so all three must outlive it. The add, edit and delete
 * actions work on the controllers' selection and report an Outcome. The label is handled apart
 * from them by a LabelEdit, which holds on to one record until it is finished or left; one opened
 * as new undoes the add when it is left.
 */
#include "entries/yearsandperiods.h"

#include "app/entrysettings.h"
#include "platform/alerts.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"

#include <algorithm>
#include <utility>

YearsAndPeriods::YearsAndPeriods(ListController &years, ListController &lists, Settings &settings)
    : m_years(years)
    , m_lists(lists)
    , m_settings(settings)
{}

YearsAndPeriods::Outcome YearsAndPeriods::addYear()
{
    m_settings.setInteger(EntrySettings::firstStepImage, 3);
    m_settings.setBool(firstYearSetKey, true);
    m_settings.setInteger(yearTabKey, 0);
    if (!m_years.add())
        return Outcome::NothingSelected; // no client
    m_years.rearrangeObjects();
    return Outcome::Done;
}

YearsAndPeriods::Outcome YearsAndPeriods::addList()
{
    m_settings.setBool(firstListSetKey, true);
    m_settings.setInteger(EntrySettings::firstStepImage, 4);
    // The order matters: without a selected year the right side is not evaluated, so no period is
    // added.
    if (!m_years.selectedObject() || !m_lists.add()) {
        Alerts::current().run("Fehler!", "Du musst erst ein Jahr anlegen.");
        return Outcome::Refused;
    }
    m_settings.setInteger(listTabKey, 0);
    m_lists.rearrangeObjects();
    return Outcome::Done;
}

YearsAndPeriods::Outcome YearsAndPeriods::closeYear(const QString &label)
{
    // Counts UTF-16 units, so an empty label or "1" is refused and "24" passes.
    if (label.size() >= 2)
        return Outcome::Done;
    Alerts::current().run("Fehler!", "Es ist kein Jahr ausgewählt.", {UiText("OK")});
    return Outcome::Refused;
}

YearsAndPeriods::Outcome YearsAndPeriods::closeList(const QString &title)
{
    if (title.size() >= 2)
        return Outcome::Done;
    Alerts::current().run("Fehler!", "Es ist kein Zeitraum ausgewählt.", {UiText("OK")});
    return Outcome::Refused;
}

YearsAndPeriods::Outcome YearsAndPeriods::editYear()
{
    if (!m_years.selectedObject())
        return Outcome::NothingSelected;
    m_settings.setInteger(yearTabKey, 0);
    return Outcome::Done;
}

YearsAndPeriods::Outcome YearsAndPeriods::editList()
{
    if (!m_lists.selectedObject())
        return Outcome::NothingSelected;
    m_settings.setInteger(listTabKey, 0);
    return Outcome::Done;
}

YearsAndPeriods::Outcome YearsAndPeriods::deleteYear()
{
    return deleteSelected(m_years, QStringLiteral("Jahr löschen"),
                          QStringLiteral("Diese Aktion kann nicht rückgängig gemacht werden. "
                                         "Möchtest du wirklich das ausgewählte Jahr löschen?"));
}

YearsAndPeriods::Outcome YearsAndPeriods::deleteList()
{
    return deleteSelected(m_lists, QStringLiteral("Abrechnung löschen"),
                          QStringLiteral("Diese Aktion kann nicht rückgängig gemacht werden. "
                                         "Möchtest du wirklich die ausgewählte Abrechnung "
                                         "löschen?"));
}

YearsAndPeriods::Outcome YearsAndPeriods::deleteSelected(ListController &controller,
                                                         const QString &title, const QString &text)
{
    const qsizetype index = controller.selectionIndex();
    // The index is needed as well as the object, because the removal below goes by position in the
    // arranged list.
    if (!controller.selectedObject() || index == ListController::NotFound)
        return Outcome::NothingSelected;
    // Any answer but the first button, "Löschen", leaves the list untouched.
    if (Alerts::current().run(title, text, {"Löschen", "Abbrechen"}) != Alerts::FirstButton)
        return Outcome::Refused;
    controller.removeObjectsAtArrangedObjectIndexes({index});
    return Outcome::Done;
}

// For 2024 the loop gives 2014 to 2026, 13 labels; an existing "1998" is added and sorts to the
// front, a second "2024" is dropped.
QStringList YearsAndPeriods::yearLabels(int currentYear, const QStringList &existing)
{
    QStringList labels;
    for (int year = currentYear - 10; year <= currentYear + 2; ++year)
        labels.append(QString::number(year));
    for (const QString &label : existing) {
        if (label.size() >= 2 && !labels.contains(label))
            labels.append(label);
    }
    // Numbers by their value, anything else after them as text.
    std::sort(labels.begin(), labels.end(), [](const QString &a, const QString &b) {
        bool aNumber = false;
        bool bNumber = false;
        const qlonglong x = a.toLongLong(&aNumber);
        const qlonglong y = b.toLongLong(&bNumber);
        // Exactly one of the two is a number, and that one goes first: "2026" comes before
        // "2025/26", which toLongLong does not accept.
        if (aNumber != bNumber)
            return aNumber;
        return aNumber ? x < y : a < b;
    });
    return labels;
}

// The comparison is exact, so "januar" counts as a title of its own and is appended after "Jahr".
QStringList YearsAndPeriods::periodTitles(const QString &own)
{
    QStringList titles = periodTitles();
    if (!own.isEmpty() && !titles.contains(own))
        titles.append(own);
    return titles;
}

// Record, list and original label are taken now, so a later change of the selection does not
// redirect the edit. With nothing selected the record is null, and choose and leave change no
// record.
YearsAndPeriods::LabelEdit::LabelEdit(const ListController &controller, const QString &key,
                                      bool isNew)
    : m_record(controller.selectedObject())
    , m_list(controller.content())
    , m_key(key)
    , m_isNew(isNew)
{
    if (m_record)
        m_original = m_record->value(key);
}

void YearsAndPeriods::LabelEdit::choose(ListController &controller, const QString &label) const
{
    if (m_record)
        controller.setValue(m_record, m_key, Value::text(label));
}

void YearsAndPeriods::LabelEdit::leave(ListController &controller)
{
    // The edit is closed before the controller is touched, so code that runs in response finds
    // isOpen false, and a second leave does nothing.
    LabelEdit edit = std::exchange(*this, LabelEdit());
    if (!edit.m_record)
        return;
    if (!edit.m_isNew) {
        controller.setValue(edit.m_record, edit.m_key, edit.m_original);
        return;
    }
    // Shown or not, the record goes from the list it was added to.
    if (controller.indexOfArrangedObject(edit.m_record) != ListController::NotFound) {
        controller.removeObject(edit.m_record);
        return;
    }
    // The controller does not show the record now, for instance because its content changed, so it
    // is looked up in the list remembered at opening.
    const qsizetype index = edit.m_list.indexOf(edit.m_record);
    // Already gone from that list, so there is nothing to undo.
    if (index < 0)
        return;
    edit.m_list.removeAt(index);
    // This removal bypassed the controller, so the change is announced here for whoever shows the
    // list.
    Q_EMIT RecordEvents::instance().contentsChanged(edit.m_list.identity());
}

QStringList YearsAndPeriods::periodTitles()
{
    return {QStringLiteral("Januar"),
            QStringLiteral("Februar"),
            QStringLiteral("März"),
            QStringLiteral("April"),
            QStringLiteral("Mai"),
            QStringLiteral("Juni"),
            QStringLiteral("Juli"),
            QStringLiteral("August"),
            QStringLiteral("September"),
            QStringLiteral("Oktober"),
            QStringLiteral("November"),
            QStringLiteral("Dezember"),
            QStringLiteral("1. Kalendervierteljahr"),
            QStringLiteral("2. Kalendervierteljahr"),
            QStringLiteral("3. Kalendervierteljahr"),
            QStringLiteral("4. Kalendervierteljahr"),
            QStringLiteral("Jahr")};
}
