#pragma once

#include <QHash>
#include <QString>

// The German localisation table: messages are written in German in the code and the German text
// is the key; the table maps a key to the text shown. A key without an entry shows itself, so
// the table only needs entries where the shown text differs from its key.
class Localization
{
public:
    // The text to show for a key: the table's entry, or the key itself when the table has none.
    static QString text(const QString &key);
    static bool contains(const QString &key);

    // The table built into the program (":/localization/de.json"), read on first use.
    static QString builtInTablePath();

    // Parses a table file: a JSON object of key → text. Empty texts count as missing entries.
    // Gives false (and leaves `table` alone) for a file that is missing or not such an object.
    static bool readTable(const QString &path, QHash<QString, QString> *table);

    // Makes tr() and QCoreApplication::translate() answer from the table (a key without an
    // entry stays as written). Needs the application object; installs once.
    static void installTranslator();

    // Replaces the table in use (tests); resetTable() returns to the built-in one.
    static void setTable(const QHash<QString, QString> &table);
    static void resetTable();
};
