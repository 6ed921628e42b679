#pragma once

#include <QString>

// A text for the user (alert title, message, button, panel title) as the code writes it: the
// German text, which is also its key in the localisation table. Every text the user reads goes
// through that one table: these through shown(), the windows' texts through tr(), which the
// table's translator answers (Localization::installTranslator()).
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

    // A text shown exactly as written, never looked up in the table.
    static UiText verbatim(const QString &text)
    {
        UiText t(text);
        t.m_verbatim = true;
        return t;
    }

    const QString &key() const { return m_key; }
    bool isEmpty() const { return m_key.isEmpty(); }
    // The text to show: the table's entry for the key, else the key itself.
    QString shown() const;

private:
    QString m_key;
    bool m_verbatim = false;
};
