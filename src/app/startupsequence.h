#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// The start-up as one list of steps in their order. Most steps run at once, one after the other;
// a step may end the start-up (the refused disclaimer). Later steps keep the start-up's visual
// timing: once the immediate steps are done, those whose condition holds then are scheduled the
// given time after the start.
class StartupSequence
{
public:
    struct Step
    {
        QString name;
        int delayMs = 0;                 // 0: in order, at once
        std::function<bool()> condition; // later steps: whether to schedule it
        std::function<bool()> run;       // immediate steps: false ends the start-up
    };

    void add(const QString &name, std::function<bool()> run)
    {
        m_steps.append({name, 0, {}, std::move(run)});
    }
    void addLater(const QString &name, int delayMs, std::function<bool()> condition,
                  std::function<void()> run)
    {
        m_steps.append({name, delayMs, std::move(condition), [run = std::move(run)] {
                            run();
                            return true;
                        }});
    }

    // The steps as "name" or "name (+delay ms)", in their order.
    QStringList names() const;

    // Runs the immediate steps and then schedules the later ones on `context`; false when a step
    // ended the start-up (nothing later is scheduled then).
    bool run(QObject *context) const;

private:
    QList<Step> m_steps;
};
