#include "platform/uitext.h"

#include "platform/localization.h"

UiText UiText::verbatim(const QString &text)
{
    UiText result(text);
    result.m_lookedUp = false;
    return result;
}

QString UiText::shown() const
{
    return m_lookedUp ? Localization::text(m_key) : m_key;
}
