#pragma once

#include "platform/alerts.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <variant>

// The alert service of the tests: records every alert shown and answers from a queue, never
// blocking. An alert without a queued answer gets the default button and is counted, so a test
// can check that nothing went unscripted. Installs itself while it lives.
class ScriptedAlerts final : public Alerts
{
public:
    ScriptedAlerts();
    ~ScriptedAlerts() override;

    // Queues the index of the button to choose (or NoButton).
    void answer(int buttonIndex);
    // Queues a choice by the button's shown text; an alert without such a button is answered
    // with NoButton and reported by failures().
    void answer(const QString &buttonText);

    const QList<ShownAlert> &shown() const { return m_shown; }
    ShownAlert last() const { return m_shown.isEmpty() ? ShownAlert() : m_shown.last(); }
    int count() const { return int(m_shown.size()); }
    int pendingAnswers() const { return int(m_answers.size()); }
    int unscriptedCount() const { return m_unscripted; }
    // Scripted answers that did not fit the alert they met, in words.
    const QStringList &failures() const { return m_failures; }
    void clear();

protected:
    int present(const ShownAlert &alert) override;

private:
    QQueue<std::variant<int, QString>> m_answers;
    QList<ShownAlert> m_shown;
    QStringList m_failures;
    int m_unscripted = 0;
    Alerts *m_previous = nullptr;
};
