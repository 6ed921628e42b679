/*
 * Routes triggers by name to whatever provides the feature. The constructor makes an action for
 * each name in buttonNames(), and its trigger ends in run(), which tries an adopted action, then a
 * handler, and otherwise logs. Both are looked up at trigger time, so subsystems may connect in
 * any order once this object exists.
 */
#include "shell/featureactions.h"

#include <QAction>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShell, "kolvar.shell")

FeatureActions::FeatureActions(QObject *parent)
    : QObject(parent)
{
    for (const QString &name : buttonNames()) {
        auto *action = new QAction(this);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, name] { run(name); });
        m_actions.insert(name, action);
    }
}

const QStringList &FeatureActions::buttonNames()
{
    // This is also the order of the list actions() returns, since the hash keeps none.
    static const QStringList names = {
        QStringLiteral("yearButton"),           QStringLiteral("listButton"),
        QStringLiteral("addItemButton"),        QStringLiteral("deleteItemButton"),
        QStringLiteral("exportButton"),         QStringLiteral("printButton"),
        QStringLiteral("journalButton"),        QStringLiteral("searchButton"),
        QStringLiteral("voranmeldungButton"),   QStringLiteral("kassenBuchButton"),
        QStringLiteral("uebersichtBuchButton"), QStringLiteral("inventoryButton"),
        QStringLiteral("allowanceButton"),      QStringLiteral("customReportsButton"),
        QStringLiteral("calculatorButton"),     QStringLiteral("steuerberaterButton")};
    return names;
}

QString FeatureActions::segmentButton(int segment)
{
    switch (segment) {
    case 1:
        return QStringLiteral("inventoryButton");
    case 2:
        return QStringLiteral("allowanceButton");
    case 3:
        return QStringLiteral("customReportsButton");
    case 4:
        return QStringLiteral("uebersichtBuchButton");
    default:
        return QStringLiteral("kassenBuchButton");
    }
}

QAction *FeatureActions::action(const QString &buttonName) const
{
    // Null for an unknown name.
    return m_actions.value(buttonName);
}

QList<QAction *> FeatureActions::actions() const
{
    QList<QAction *> list;
    for (const QString &name : buttonNames())
        list.append(m_actions.value(name));
    return list;
}

bool FeatureActions::adopt(QAction *feature)
{
    // The own action of that name is refused because run() would trigger it and so call itself
    // without end.
    if (!feature || !m_actions.contains(feature->objectName()) ||
        m_actions.value(feature->objectName()) == feature)
        return false;
    // Held weakly: once the feature's action is deleted, run() falls back to the handler.
    m_adopted.insert(feature->objectName(), feature);
    return true;
}

int FeatureActions::adoptAll(const QObject *owner)
{
    int adopted = 0;
    if (owner)
        for (QAction *feature : owner->findChildren<QAction *>())
            adopted += adopt(feature) ? 1 : 0;
    return adopted;
}

void FeatureActions::connectFeature(const QString &buttonName, std::function<void()> handler)
{
    if (m_actions.contains(buttonName))
        m_handlers.insert(buttonName, std::move(handler));
}

bool FeatureActions::isWired(const QString &buttonName) const
{
    return m_adopted.value(buttonName) || m_handlers.contains(buttonName);
}

void FeatureActions::segmentedAction(int segment)
{
    // segmentButton() returns only names from buttonNames(), so the lookup finds an action even
    // for a segment such as 7.
    m_actions.value(segmentButton(segment))->trigger();
    qCInfo(lcShell, "Selected segment: %ld", long(segment));
}

void FeatureActions::run(const QString &buttonName)
{
    // An adopted action that is disabled ignores the trigger, and the handler is still not tried.
    if (QAction *adopted = m_adopted.value(buttonName)) {
        adopted->trigger();
        return;
    }
    // A copy, so a handler may replace itself through connectFeature() while it runs.
    if (const auto handler = m_handlers.value(buttonName)) {
        handler();
        return;
    }
    qCDebug(lcShell) << "no feature is connected to" << buttonName;
}
