/*
 * Picks the wording a UiText displays, translated or exactly as written.
 */
#include "platform/uitext.h"

#include "platform/localization.h"

QString UiText::shown() const
{
    return m_verbatim ? m_key : Localization::text(m_key);
}
