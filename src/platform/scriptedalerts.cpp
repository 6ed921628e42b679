/*
 * Takes the place of the current alert service and answers alerts from a first-in, first-out queue
 * of button indexes and texts. present() records an alert before it looks for an answer, so
 * unscripted ones appear in shown() too.
 */
#include "platform/scriptedalerts.h"

ScriptedAlerts::ScriptedAlerts()
    : m_previous(Alerts::setCurrent(this))
{}

ScriptedAlerts::~ScriptedAlerts()
{
    // A service installed later and still current is left in place.
    if (&Alerts::current() == this)
        Alerts::setCurrent(m_previous);
}

void ScriptedAlerts::answer(int buttonIndex)
{
    m_answers.enqueue(buttonIndex);
}

void ScriptedAlerts::answer(const QString &buttonText)
{
    m_answers.enqueue(buttonText);
}

void ScriptedAlerts::clear()
{
    m_answers.clear();
    m_shown.clear();
    m_failures.clear();
    m_unscripted = 0;
}

int ScriptedAlerts::present(const ShownAlert &alert)
{
    m_shown.append(alert);
    if (m_answers.isEmpty()) {
        ++m_unscripted;
        return FirstButton;
    }
    const std::variant<int, QString> next = m_answers.dequeue();
    if (const int *index = std::get_if<int>(&next)) {
        // With two buttons, an answer of 2 is noted as a failure but still returned unchanged.
        if (*index != NoButton && (*index < 0 || *index >= alert.buttons.size()))
            m_failures.append(
                QStringLiteral("alert \"%1\" has no button %2").arg(alert.title).arg(*index));
        return *index;
    }
    const QString &text = std::get<QString>(next);
    const int index = int(alert.buttons.indexOf(text));
    if (index < 0)
        m_failures.append(
            QStringLiteral("alert \"%1\" has no button \"%2\"").arg(alert.title, text));
    return index < 0 ? NoButton : index;
}
