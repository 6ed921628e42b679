#pragma once

#include <QString>

// A text for the user (alert title, message, button, panel title) as the code writes it: the
// German key, and whether it goes through the localisation table. Most texts do; a few, such as
// some "OK" buttons and texts built from a format, are shown as they stand (UiText::verbatim).
class UiText
{
public:
    UiText() = default;
    UiText(const QString &key)
        : m_key(key)
    {}
    UiText(const char *key)
        : m_key(QString::fromUtf8(key))
    {}

    static UiText verbatim(const QString &text);

    const QString &key() const { return m_key; }
    bool isLookedUp() const { return m_lookedUp; }
    bool isEmpty() const { return m_key.isEmpty(); }
    // The text to show: the table's entry for a looked-up key, else the key itself.
    QString shown() const;

private:
    QString m_key;
    bool m_lookedUp = true;
};
