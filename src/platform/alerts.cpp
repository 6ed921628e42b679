#include "platform/alerts.h"

#include <QAtomicPointer>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAlerts, "kolvar.alerts", QtInfoMsg)

namespace {

// Stands in while no service is installed: it says what would have been asked.
class UnattendedAlerts final : public Alerts
{
protected:
    int present(const ShownAlert &alert) override
    {
        qCWarning(lcAlerts) << "no alert service installed; unanswered:" << alert.title
                            << alert.text << alert.buttons;
        return NoButton;
    }
};

QAtomicPointer<Alerts> installed;

} // namespace

Alerts::~Alerts()
{
    installed.testAndSetOrdered(this, nullptr);
}

Alerts &Alerts::current()
{
    if (Alerts *alerts = installed.loadAcquire())
        return *alerts;
    static UnattendedAlerts unattended;
    return unattended;
}

Alerts *Alerts::setCurrent(Alerts *alerts)
{
    return installed.fetchAndStoreOrdered(alerts);
}

ShownAlert Alerts::shownAlert(const Alert &alert)
{
    ShownAlert shown;
    shown.title = alert.title.shown();
    shown.text = alert.text.shown();
    for (const UiText &button : alert.buttons)
        shown.buttons.append(button.shown());
    if (shown.buttons.isEmpty())
        shown.buttons.append(QStringLiteral("OK"));
    shown.style = alert.style;
    return shown;
}

int Alerts::run(const Alert &alert)
{
    const ShownAlert shown = shownAlert(alert);
    // Off unless asked for: says in a log which alert a user or a test run met.
    qCDebug(lcAlerts) << "shown:" << shown.title << shown.text;
    const int answer = present(shown);
    if (answer != NoButton && (answer < 0 || answer >= shown.buttons.size())) {
        qCWarning(lcAlerts) << "alert answered with a button it does not have:" << answer;
        return NoButton;
    }
    return answer;
}

int Alerts::run(const UiText &title, const UiText &text, const QList<UiText> &buttons,
                AlertStyle style)
{
    return run(Alert{title, text, buttons, style});
}

QString Alerts::quoted(QStringView text, int maximum)
{
    if (text.size() <= maximum)
        return text.toString();
    qsizetype cut = maximum;
    // Never keep half of a character outside the basic plane.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.first(cut).toString() + QChar(0x2026);
}
