/*
 * Joins page paths to the configured base address and opens them in the browser. An invalid QUrl
 * carries a failure from baseUrl through pageUrl to openPage, which turns it into an alert.
 */
#include "app/weblinks.h"

#include "platform/alerts.h"
#include "platform/settings.h"
#include "platform/workspace.h"

namespace WebLinks {

QUrl baseUrl(const Settings &settings)
{
    const QUrl url(settings.stringForKey(QStringLiteral("webBaseURL")).trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return QUrl();
    return url;
}

QUrl pageUrl(const Settings &settings, const QString &path)
{
    QUrl url = baseUrl(settings);
    if (!url.isValid())
        return url;
    QString base = url.path();
    // A base path "/app/" becomes "/app", so adding "/videos/" gives "/app/videos/" without a
    // double slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    // Null strings remove the base's query and fragment together with their "?" and "#".
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

void alertNoAddress()
{
    Alerts::current().run("Hinweis!", "Für diese Funktion ist keine Web-Adresse eingerichtet.", {},
                          AlertStyle::Informational);
}

bool openPage(const Settings &settings, const QString &path)
{
    const QUrl url = pageUrl(settings, path);
    if (!url.isValid()) {
        alertNoAddress();
        return false;
    }
    return Workspace::current().openUrl(url);
}

} // namespace WebLinks
