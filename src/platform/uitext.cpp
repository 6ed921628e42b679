#include "platform/uitext.h"

#include "platform/localization.h"

QString UiText::shown() const
{
    return Localization::text(m_key);
}
