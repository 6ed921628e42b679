#pragma once

#include "platform/panels.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>

// The panel service of the tests: records every panel shown and answers from a queue, never
// blocking. A panel without a queued answer is cancelled and counted. Installs itself while it
// lives.
class ScriptedPanels final : public Panels
{
public:
    ScriptedPanels();
    ~ScriptedPanels() override;

    // Queues the paths the next panel returns, as if typed or picked by the user.
    void answer(const QStringList &paths);
    void answer(const QString &path) { answer(QStringList{path}); }
    void answerCancel() { answer(QStringList()); }
    // Queues the user's choices in the next print dialog: `choose` sets the printer up (a
    // QPrinter, to cast) and returns whether the user printed.
    void answerPrint(std::function<bool(QPagedPaintDevice &)> choose);
    // The titles of the print dialogs shown; one without a queued answer was cancelled.
    const QStringList &printTitles() const { return m_printTitles; }

    const QList<ShownPanel> &shown() const { return m_shown; }
    ShownPanel last() const { return m_shown.isEmpty() ? ShownPanel() : m_shown.last(); }
    int count() const { return int(m_shown.size()); }
    int pendingAnswers() const { return int(m_answers.size()); }
    int unscriptedCount() const { return m_unscripted; }
    void clear();

protected:
    QStringList present(const ShownPanel &panel) override;
    bool presentPrint(QPagedPaintDevice &printer, const QString &title) override;

private:
    QQueue<QStringList> m_answers;
    QList<ShownPanel> m_shown;
    QQueue<std::function<bool(QPagedPaintDevice &)>> m_printAnswers;
    QStringList m_printTitles;
    int m_unscripted = 0;
    Panels *m_previous = nullptr;
};
