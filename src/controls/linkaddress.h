#pragma once

#include <QString>
#include <QUrl>

// The web address a link button opens: its tooltip, when that is an http or https address.
class LinkAddress
{
public:
    // The address, or an empty URL (logged) for an empty text, another scheme (file:, mailto:,
    // javascript:, …) or text that is no address.
    static QUrl fromToolTip(const QString &toolTip);
};
