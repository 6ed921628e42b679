/*
 * Accepts a tooltip as a link only if it is a web address with a host.
 */
#include "controls/linkaddress.h"

#include "controls/controlslog.h"


QUrl LinkAddress::fromToolTip(const QString &toolTip)
{
    // Strict parsing makes malformed text invalid instead of repairing it.
    const QUrl url(toolTip.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return url;
    qCWarning(lcControls) << "link without a web address:" << toolTip;
    return QUrl();
}
