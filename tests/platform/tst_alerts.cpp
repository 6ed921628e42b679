/*
 * Runs alerts against a scripted fake that answers in place of a user, then checks what the fake
 * recorded and what the caller got back. Constructing a ScriptedAlerts makes it the service that
 * Alerts::current() returns, and its destruction undoes that, so a test keeps the fake in scope
 * while it runs alerts. Answers are queued before the alert and taken in order. A small
 * translation table is set before each test and reset after it, so that shown texts can be told
 * from the texts passed in.
 */
#include "platform/alerts.h"
#include "platform/localization.h"
#include "platform/scriptedalerts.h"

#include <QTest>

class TestAlerts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Localization::setTable(
            {{QStringLiteral("Posten löschen"), QStringLiteral("Eintrag löschen")},
             {QStringLiteral("OK"), QStringLiteral("Okay")}});
    }
    void cleanup() { Localization::resetTable(); }

    void recordsShownTexts();
    void answersFromQueue_data();
    void answersFromQueue();
    void withoutServiceNothingIsChosen();
};

void TestAlerts::recordsShownTexts()
{
    ScriptedAlerts alerts;
    Alert alert;
    alert.title = UiText("Posten löschen");
    alert.text = UiText("Diese Aktion kann nicht rückgängig gemacht werden.");
    // Of these texts only the title and "OK" have an entry in the table from init(); the others
    // must come through unchanged.
    alert.buttons = {UiText("OK"), UiText(QStringLiteral("Weiter")), UiText("Abbrechen")};
    alert.style = AlertStyle::Critical;
    QCOMPARE(Alerts::current().run(alert), Alerts::FirstButton);

    QCOMPARE(alerts.count(), 1);
    const ShownAlert shown = alerts.last();
    QCOMPARE(shown.title, QStringLiteral("Eintrag löschen"));
    QCOMPARE(shown.text, QStringLiteral("Diese Aktion kann nicht rückgängig gemacht werden."));
    QCOMPARE(shown.buttons, QStringList({QStringLiteral("Okay"), QStringLiteral("Weiter"),
                                         QStringLiteral("Abbrechen")}));
    QCOMPARE(shown.style, AlertStyle::Critical);
    QCOMPARE(alerts.unscriptedCount(), 1); // nothing was queued: the default button answered

    // An alert without buttons has its single "OK" as it stands.
    Alerts::current().run("Fehler!", "Konto existiert nicht.");
    QCOMPARE(alerts.last().buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(alerts.last().style, AlertStyle::Warning);
}

void TestAlerts::answersFromQueue_data()
{
    QTest::addColumn<QVariant>("answer"); // an index or a button's shown text
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("fits");

    QTest::newRow("default by index") << QVariant(0) << 0 << true;
    QTest::newRow("third by index") << QVariant(2) << 2 << true;
    QTest::newRow("by text") << QVariant(QStringLiteral("Anzeigen")) << 1 << true;
    QTest::newRow("closed without choice") << QVariant(int(Alerts::NoButton)) << -1 << true;
    // The alert has three buttons, so the valid indexes are 0 to 2. Index 3 gives -1 and a
    // recorded failure; it does not fall back to the default button.
    QTest::newRow("index it lacks") << QVariant(3) << -1 << false;
    QTest::newRow("text it lacks") << QVariant(QStringLiteral("Löschen")) << -1 << false;
}

void TestAlerts::answersFromQueue()
{
    QFETCH(QVariant, answer);
    QFETCH(int, expected);
    QFETCH(bool, fits);

    ScriptedAlerts alerts;
    // The variant's type picks the overload: a string names a button by its shown text, a number
    // is an index.
    if (answer.typeId() == QMetaType::QString)
        alerts.answer(answer.toString());
    else
        alerts.answer(answer.toInt());
    // A second answer waits behind the one under test. One alert must use up exactly one answer,
    // even one that does not fit: 1 is still pending after the first run, and the second run
    // returns it.
    alerts.answer(1);

    const QList<UiText> buttons{"OK", "Anzeigen", "Als Mailanhang verschicken …"};
    QCOMPARE(Alerts::current().run("Erfolgreich!", "Ordner angelegt.", buttons), expected);
    QCOMPARE(alerts.failures().isEmpty(), fits);
    QCOMPARE(alerts.pendingAnswers(), 1);
    QCOMPARE(Alerts::current().run("Erfolgreich!", "Ordner angelegt.", buttons), 1);
    QCOMPARE(alerts.unscriptedCount(), 0);
    QCOMPARE(alerts.count(), 2);
}

void TestAlerts::withoutServiceNothingIsChosen()
{
    {
        ScriptedAlerts alerts;
        QCOMPARE(&Alerts::current(), static_cast<Alerts *>(&alerts));
    }
    // The fake uninstalled itself; the stand-in never picks a (possibly destructive) default.
    QCOMPARE(
        Alerts::current().run("Achtung!", "Datenbank ersetzen?", {"Importieren …", "Abbrechen"}),
        Alerts::NoButton);

    // Nested fakes: the inner one hands the service back to the outer one.
    ScriptedAlerts outer;
    {
        // While both live, the inner fake gets the alert. Only its destruction at the end of the
        // block lets the outer one count the next alert as its first.
        ScriptedAlerts inner;
        Alerts::current().run("Hinweis!", "innen");
        QCOMPARE(inner.count(), 1);
    }
    Alerts::current().run("Hinweis!", "außen");
    QCOMPARE(outer.count(), 1);
    QCOMPARE(outer.last().text, QStringLiteral("außen"));
}

QTEST_GUILESS_MAIN(TestAlerts)
#include "tst_alerts.moc"
