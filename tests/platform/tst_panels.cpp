/*
 * Runs the save, open and folder panels against scripted answers instead of a user. While a
 * ScriptedPanels object lives, Panels::current() takes its answers from that object's queue, one
 * each time a panel comes up, and records how the panel was shown. Answers therefore have to be
 * queued before the call, and an empty queue counts as a cancel. ScriptedAlerts does the same for
 * the messages that a refused file causes.
 */
#include "platform/localization.h"
#include "platform/panels.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedpanels.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestPanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, even a failed one, so the
    // translations set by savePanelAsShown never reach another test.
    void cleanup() { Localization::resetTable(); }
    void saveAddsExtension_data();
    void saveAddsExtension();
    void savePanelAsShown();
    void openKeepsAllowedChoices_data();
    void openKeepsAllowedChoices();
    void chooseFolder();
};

void TestPanels::saveAddsExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");

    // The extension column holds no dot; adding it is the panel's part.
    QTest::newRow("added") << "/tmp/Kolvar Benutzer"
                           << "kvdbc"
                           << "/tmp/Kolvar Benutzer.kvdbc";
    QTest::newRow("present") << "/tmp/Konten.csv"
                             << "csv"
                             << "/tmp/Konten.csv";
    // Case is ignored in the comparison and the typed spelling is kept, so neither
    // "Konten.CSV.csv" nor "Konten.csv" comes out.
    QTest::newRow("present in capitals") << "/tmp/Konten.CSV"
                                         << "csv"
                                         << "/tmp/Konten.CSV";
    // The dot already typed is used, which avoids "Konten..csv".
    QTest::newRow("trailing dot") << "/tmp/Konten."
                                  << "csv"
                                  << "/tmp/Konten.csv";
    QTest::newRow("other extension kept, ours added") << "/tmp/Konten.txt"
                                                      << "csv"
                                                      << "/tmp/Konten.txt.csv";
    // The letters count as an extension only behind a dot; a file simply called "csv" still gets
    // one.
    QTest::newRow("name containing the extension") << "/tmp/csv"
                                                   << "csv"
                                                   << "/tmp/csv.csv";
    QTest::newRow("dotted extension") << "/tmp/Kolvar 2015 Datenbank"
                                      << "kvdb2015"
                                      << "/tmp/Kolvar 2015 Datenbank.kvdb2015";
    // An empty extension adds nothing, not even a dot.
    QTest::newRow("no extension required") << "/tmp/Abrechnung"
                                           << ""
                                           << "/tmp/Abrechnung";
    // A cancel has to stay empty. With the extension added it would become ".csv" and look like a
    // chosen path to the caller.
    QTest::newRow("cancelled") << ""
                               << "csv"
                               << "";
}

void TestPanels::saveAddsExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, extension);
    QFETCH(QString, expected);

    ScriptedPanels panels;
    if (typed.isEmpty())
        panels.answerCancel();
    else
        panels.answer(typed);
    SavePanel panel;
    panel.title = UiText("Kolvar Benutzer Exportieren");
    panel.allowedExtension = extension;
    QCOMPARE(Panels::current().save(panel), expected);
}

void TestPanels::savePanelAsShown()
{
    // Just one of the two titles used below has a translation, so the test sees both a replaced
    // text and one shown unchanged for want of an entry.
    Localization::setTable(
        {{QStringLiteral("Kolvar Konten exportieren"), QStringLiteral("Konten exportieren")}});
    ScriptedPanels panels;

    SavePanel panel;
    panel.title = UiText("Kolvar Konten exportieren");
    panel.proposedName = QStringLiteral("Kolvar 2015 Konten");
    panel.allowedExtension = QStringLiteral("kmdb");
    QVERIFY(Panels::current().save(panel).isEmpty()); // nothing queued: cancelled
    QCOMPARE(panels.unscriptedCount(), 1);

    // The same panel object is used again: proposed name and extension carry over, only the title
    // and the folder flag change.
    panel.title = UiText(QStringLiteral("CSV Datei Exportieren"));
    panel.canCreateDirectories = false;
    Panels::current().save(panel);

    QCOMPARE(panels.count(), 2);
    // The first record must hold what was valid at its own call, although panel has been changed
    // twice since: the translated title and the folder flag still at its default of true.
    const ShownPanel first = panels.shown().at(0);
    QCOMPARE(first.kind, ShownPanel::Save);
    QCOMPARE(first.title, QStringLiteral("Konten exportieren"));
    QCOMPARE(first.proposedName, QStringLiteral("Kolvar 2015 Konten"));
    QCOMPARE(first.allowedExtensions, QStringList{QStringLiteral("kmdb")});
    QVERIFY(first.canCreateDirectories);
    QCOMPARE(panels.last().title, QStringLiteral("CSV Datei Exportieren"));
    QVERIFY(!panels.last().canCreateDirectories);

    // A name made of the user's texts never names a folder.
    panel.proposedName = QStringLiteral("Kontenrahmen Müller/Schmidt GbR");
    // With the slash left in, "Kontenrahmen Müller" would be read as a folder and "Schmidt GbR" as
    // the file. It becomes a hyphen, while umlaut and blanks stay.
    Panels::current().save(panel);
    QCOMPARE(panels.last().proposedName, QStringLiteral("Kontenrahmen Müller-Schmidt GbR"));
}

void TestPanels::openKeepsAllowedChoices_data()
{
    // Each inner list answers one appearance of the panel, and an empty one cancels it. An empty
    // "told" means that no alert is expected.
    QTest::addColumn<QList<QStringList>>("answers");
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("told");

    const QString a = QStringLiteral("/tmp/a.kvdby");
    const QString b = QStringLiteral("/tmp/b.KVDBY");
    const QString other = QStringLiteral("/tmp/Auszüge/c.kvdbt");
    const QStringList year{QStringLiteral("kvdby")};
    // The message names the file without its folder.
    const QString toldYear = QStringLiteral("Die Datei „c.kvdbt“ kann hier nicht geöffnet werden. "
                                            "Bitte wähle eine Datei mit der Endung „.kvdby“.");
    QTest::newRow("one") << QList<QStringList>{{a}} << year << false << QStringList{a} << "";
    QTest::newRow("extension in capitals")
        << QList<QStringList>{{b}} << year << false << QStringList{b} << "";
    // The second, empty answer is needed because the panel comes up again after the alert.
    QTest::newRow("other extension: told, then cancelled")
        << QList<QStringList>{{other}, {}} << year << false << QStringList() << toldYear;
    QTest::newRow("other extension: told, then chosen again")
        << QList<QStringList>{{other}, {a}} << year << false << QStringList{a} << toldYear;
    QTest::newRow("other extension, two allowed")
        << QList<QStringList>{{other}, {}} << QStringList{QStringLiteral("csv"), QStringLiteral("txt")}
        << false << QStringList()
        << QStringLiteral("Die Datei „c.kvdbt“ kann hier nicht geöffnet werden. Bitte wähle eine "
                          "Datei mit einer der Endungen „.csv“, „.txt“.");
    // Where one file is allowed, the first of several is taken and the rest dropped without a
    // word.
    QTest::newRow("several, single selection")
        << QList<QStringList>{{a, b}} << year << false << QStringList{a} << "";
    // As long as one chosen file fits, the refused one is left out silently; an alert comes only
    // when nothing remains.
    QTest::newRow("several, multiple selection, one refused")
        << QList<QStringList>{{a, other, b}} << year << true << QStringList{a, b} << "";
    QTest::newRow("cancelled") << QList<QStringList>{{}} << year << false << QStringList() << "";
}

// What a panel takes is chosen; a file of another kind is refused in German, naming the endings
// the panel takes, and the panel comes back in that file's folder.
void TestPanels::openKeepsAllowedChoices()
{
    QFETCH(QList<QStringList>, answers);
    QFETCH(QStringList, extensions);
    QFETCH(bool, multiple);
    QFETCH(QStringList, expected);
    QFETCH(QString, told);

    ScriptedPanels panels;
    ScriptedAlerts alerts;
    for (const QStringList &answer : answers)
        panels.answer(answer);
    OpenPanel panel;
    panel.title = UiText("Kolvar Jahr importieren");
    panel.allowedExtensions = extensions;
    panel.allowsMultipleSelection = multiple;
    QCOMPARE(Panels::current().open(panel), expected);
    // As many appearances as answers: for the row "told, then chosen again" that is two, so the
    // panel came back exactly once and took nothing beyond the script.
    QCOMPARE(panels.shown().size(), answers.size());
    QCOMPARE(panels.pendingAnswers(), 0);
    QCOMPARE(panels.last().kind, ShownPanel::Open);
    QCOMPARE(panels.last().allowedExtensions, panel.allowedExtensions);
    QVERIFY(!panels.last().canChooseDirectories);
    QCOMPARE(alerts.count(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty()) {
        QCOMPARE(alerts.last().title, QStringLiteral("Fehler!"));
        QCOMPARE(alerts.last().text, told);
        // The refused file lies in a folder of its own, not directly in /tmp like the others, so
        // this shows that the second appearance starts where that file is.
        QCOMPARE(panels.last().directory, QStringLiteral("/tmp/Auszüge"));
    }
}

void TestPanels::chooseFolder()
{
    // Whether an answer is a folder depends on what exists on disk, so this test needs a real
    // folder and a real file, unlike the made-up paths above.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Kolvar.kvdb4"));
    QFile(file).open(QIODevice::WriteOnly);

    ScriptedPanels panels;
    panels.answer(dir.path());
    panels.answer(file);
    QCOMPARE(Panels::current().chooseFolder("Ordner wählen", QDir::homePath()), dir.path());
    QVERIFY(Panels::current().chooseFolder("Ordner wählen").isEmpty()); // a file is no folder
    // Looks at the first of the two appearances, the one that was given the home folder as its
    // start.
    const ShownPanel shown = panels.shown().at(0);
    QVERIFY(shown.canChooseDirectories);
    QVERIFY(!shown.canChooseFiles);
    QVERIFY(shown.canCreateDirectories);
    QCOMPARE(shown.directory, QDir::homePath());
}

QTEST_GUILESS_MAIN(TestPanels)
#include "tst_panels.moc"
