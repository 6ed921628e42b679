/*
 * Answers file panels and print dialogs from two separate first-in, first-out queues. Both count a
 * missing answer in the same m_unscripted.
 */
#include "platform/scriptedpanels.h"

ScriptedPanels::ScriptedPanels()
    : m_previous(Panels::setCurrent(this))
{}

ScriptedPanels::~ScriptedPanels()
{
    if (&Panels::current() == this)
        Panels::setCurrent(m_previous);
}

void ScriptedPanels::answer(const QStringList &paths)
{
    m_answers.enqueue(paths);
}

void ScriptedPanels::clear()
{
    m_answers.clear();
    m_printAnswers.clear();
    m_printTitles.clear();
    m_shown.clear();
    m_unscripted = 0;
}

QStringList ScriptedPanels::present(const ShownPanel &panel)
{
    m_shown.append(panel);
    if (m_answers.isEmpty()) {
        ++m_unscripted;
        // answerCancel() queues the same empty list, so only m_unscripted tells the two apart.
        return {};
    }
    return m_answers.dequeue();
}

void ScriptedPanels::answerPrint(std::function<bool(QPagedPaintDevice &)> choose)
{
    m_printAnswers.enqueue(std::move(choose));
}

bool ScriptedPanels::presentPrint(QPagedPaintDevice &printer, const QString &title)
{
    m_printTitles.append(title);
    if (m_printAnswers.isEmpty()) {
        ++m_unscripted;
        return false;
    }
    // The function leaves the queue before it runs, so it can queue further print answers itself.
    return m_printAnswers.dequeue()(printer);
}
