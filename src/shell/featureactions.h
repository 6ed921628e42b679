#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QAction;

// One action per feature the main window starts: toolbar items, menus and the segments all
// trigger it, whatever starts the feature. An action is named by its hidden button
// (`yearButton` …); a subsystem connects its feature by adopting its own action of that name
// or by giving a handler. An action nothing is connected to does nothing.
class FeatureActions : public QObject
{
    Q_OBJECT

public:
    explicit FeatureActions(QObject *parent = nullptr);

    static const QStringList &buttonNames();
    // The button the segment chooses; any other value (also none, -1) the cash book's.
    static QString segmentButton(int segment);

    QAction *action(const QString &buttonName) const;
    QList<QAction *> actions() const;
    // Triggering the button's action triggers `feature` from now on (the last one adopted
    // wins). False for an action without a known button name.
    bool adopt(QAction *feature);
    // Adopts every action under `owner` named by a hidden button; returns how many.
    int adoptAll(const QObject *owner);
    void connectFeature(const QString &buttonName, std::function<void()> handler);
    bool isWired(const QString &buttonName) const;
    // Clicks the button of the selected segment, then logs the segment.
    void segmentedAction(int segment);

private:
    void run(const QString &buttonName);

    QHash<QString, QAction *> m_actions;
    QHash<QString, QPointer<QAction>> m_adopted;
    QHash<QString, std::function<void()>> m_handlers;
};
