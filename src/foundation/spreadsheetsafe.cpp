#include "foundation/spreadsheetsafe.h"

namespace SpreadsheetSafe {

bool needsGuard(QStringView text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case u'=': case u'+': case u'-': case u'@': case u'\t': case u'\r':
        return true;
    default:
        return false;
    }
}

QString guarded(const QString &text)
{
    return needsGuard(text) ? QLatin1Char('\'') + text : text;
}

void appendGuard(QString &out, QStringView text)
{
    if (needsGuard(text))
        out.append(QLatin1Char('\''));
}

} // namespace SpreadsheetSafe
