#include "entries/yearsandperiods.h"

#include "entries/entrysettings.h"
#include "platform/alerts.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"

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
    if (!controller.selectedObject() || index == ListController::NotFound)
        return Outcome::NothingSelected;
    if (Alerts::current().run(title, text, {"Löschen", "Abbrechen"}) != Alerts::FirstButton)
        return Outcome::Refused;
    controller.removeObjectsAtArrangedObjectIndexes({index});
    return Outcome::Done;
}

QStringList YearsAndPeriods::yearLabels(int currentYear)
{
    QStringList labels;
    for (int year = currentYear - 10; year <= currentYear + 2; ++year)
        labels.append(QString::number(year));
    return labels;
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
