/*
 * Checks the table that maps a text to the one shown in its place: the built-in resource, reading
 * a JSON file into a hash, and lookups by Localization::text(), UiText and Qt's translate(). A key
 * without an entry comes back as itself, so the tests often pair a hit with a miss. The table in
 * use is shared by the whole process, which is why it is put back after each test.
 */
#include "platform/localization.h"
#include "platform/uitext.h"

#include <QCoreApplication>
#include <QTest>

class TestLocalization : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test function and data row, so entries set by one test don't
    // reach the next.
    void cleanup() { Localization::resetTable(); }
    void builtInTableIsLinkedIn();
    void readTable();
    void unreadableTableLeavesEntriesAlone_data();
    void unreadableTableLeavesEntriesAlone();
    void lookupTexts();
};

void TestLocalization::builtInTableIsLinkedIn()
{
    // The table is a resource of the static core library; it has to register itself.
    QVERIFY(QFile::exists(Localization::builtInTablePath()));
    // A missing key is also answered by text(), with the key itself, so contains() is what proves
    // an entry.
    QVERIFY(Localization::contains(QStringLiteral("Error!")));
    QCOMPARE(Localization::text(QStringLiteral("Error!")), QStringLiteral("Fehler!"));
    // German keys without an entry show themselves.
    QVERIFY(!Localization::contains(QStringLiteral("Achtung!")));
    QCOMPARE(Localization::text(QStringLiteral("Achtung!")), QStringLiteral("Achtung!"));
    QCOMPARE(Localization::text(QString()), QString());
}

void TestLocalization::readTable()
{
    // Reading only fills this hash; lookups change once setTable() gets it.
    QHash<QString, QString> table;
    QVERIFY(Localization::readTable(
        QStringLiteral(KOLVAR_TEST_DATA "/platform/localization/table.json"), &table));
    QCOMPARE(table.size(), 2); // the empty and the non-text entries count as missing
    Localization::setTable(table);
    QCOMPARE(Localization::text(QStringLiteral("Fehler!")), QStringLiteral("Fehler aufgetreten!"));
    // The table's two entries are "Fehler!" and "Posten löschen", so "Abbrechen" and "Löschen"
    // have none and fall back to themselves.
    QCOMPARE(Localization::text(QStringLiteral("Abbrechen")), QStringLiteral("Abbrechen"));
    QCOMPARE(Localization::text(QStringLiteral("Löschen")), QStringLiteral("Löschen"));
    QCOMPARE(Localization::text(QStringLiteral("Posten löschen")),
             QStringLiteral("Eintrag löschen"));
}

void TestLocalization::unreadableTableLeavesEntriesAlone_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << QStringLiteral(KOLVAR_TEST_DATA "/platform/localization/none.json");
    QTest::newRow("not an object")
        << QStringLiteral(KOLVAR_TEST_DATA "/platform/localization/notanobject.json");
}

void TestLocalization::unreadableTableLeavesEntriesAlone()
{
    QFETCH(QString, path);
    // Filled beforehand, so a read that emptied the hash before failing would be noticed.
    QHash<QString, QString> table{{QStringLiteral("a"), QStringLiteral("b")}};
    QVERIFY(!Localization::readTable(path, &table));
    QCOMPARE(table.value(QStringLiteral("a")), QStringLiteral("b"));
}

void TestLocalization::lookupTexts()
{
    Localization::setTable({{QStringLiteral("OK"), QStringLiteral("Okay")},
                            {QStringLiteral("Hinweis!"), QStringLiteral("Bitte beachten!")}});
    QCOMPARE(UiText("Hinweis!").shown(), QStringLiteral("Bitte beachten!"));
    QCOMPARE(UiText(QStringLiteral("OK")).shown(), QStringLiteral("Okay"));
    QCOMPARE(UiText("Sorry!").shown(), QStringLiteral("Sorry!"));
    // The windows' texts (tr()) go through the same table.
    Localization::installTranslator();
    // The context name is arbitrary: the lookup goes by the source text.
    QCOMPARE(QCoreApplication::translate("Kontext", "Hinweis!"), QStringLiteral("Bitte beachten!"));
    QCOMPARE(QCoreApplication::translate("Kontext", "Sorry!"), QStringLiteral("Sorry!"));
    // The translator stays installed and follows the table in use: "Hinweis!" loses its entry,
    // while "Error!" finds the built-in one again.
    Localization::resetTable();
    QCOMPARE(UiText("Hinweis!").shown(), QStringLiteral("Hinweis!"));
    QCOMPARE(QCoreApplication::translate("Kontext", "Hinweis!"), QStringLiteral("Hinweis!"));
    QCOMPARE(QCoreApplication::translate("Kontext", "Error!"), QStringLiteral("Fehler!"));
}

QTEST_GUILESS_MAIN(TestLocalization)
#include "tst_localization.moc"
