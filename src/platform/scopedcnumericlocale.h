#pragma once

#include <locale.h>

// While it lives, the C library reads and writes numbers the C way on this thread, whatever the
// process locale. Qt sets that locale from the environment, so on a German desktop strtod, and
// the libraries built on it (libplist's XML reader), would read "0.5" as 0.
class ScopedCNumericLocale
{
public:
    ScopedCNumericLocale()
    {
        locale_t base = duplocale(LC_GLOBAL_LOCALE);
        m_locale = base ? newlocale(LC_NUMERIC_MASK, "C", base) : locale_t(nullptr);
        if (!m_locale && base)
            freelocale(base);
        if (m_locale)
            m_previous = uselocale(m_locale);
    }
    ~ScopedCNumericLocale()
    {
        if (!m_locale)
            return;
        uselocale(m_previous);
        freelocale(m_locale);
    }

    ScopedCNumericLocale(const ScopedCNumericLocale &) = delete;
    ScopedCNumericLocale &operator=(const ScopedCNumericLocale &) = delete;

private:
    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
};
