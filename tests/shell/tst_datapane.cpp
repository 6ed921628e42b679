/*
 * Starts the whole program on a data folder with one database, leads it to a second folder by a
 * real mouse click and compares the files of both folders before and after. The data function
 * crosses three ways of changing the folder with what lies in the new one and how the question is
 * answered. The test writes the files and settings first, as the program reads them at its start,
 * and lays down the answers before the click. An autosave at the end shows which folder the
 * program now works on.
 */
#include "app/databasearchive.h"
#include "app/storagepaths.h"
#include "platform/scriptedpanels.h"
#include "programfixture.h"
#include "shell/preferencepanel.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>

// The "Daten" pane's data folder, driven through its switch and its chooser: a folder holding
// another database is never written over unasked, and each answer keeps both databases whole.
class TestDataPane : public QObject, public ProgramFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init() { resetHome(QStringLiteral("datapane.conf")); }
    void cleanup() { stopProgram(); }

    void choosingTheDataFolder_data();
    void choosingTheDataFolder();

private:
    // The company names of the database archive at `folder`, or the reason it has none.
    static QStringList storedCompanies(const QString &folder)
    {
        // The texts in angle brackets take the place of the names, so a comparison that fails over
        // a missing or unreadable file says which it was.
        const QString path = QDir(folder).filePath(StoragePaths::databaseFileName);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<keine Datei>")};
        const auto decoded = DatabaseArchive::decode(file.readAll());
        if (!decoded.ok())
            return {QStringLiteral("<unlesbar>")};
        QStringList names;
        for (const ClientPtr &client : decoded.value)
            names << client->text(QStringLiteral("company"));
        return names;
    }
    // A missing file gives an empty array, so a before and after comparison also notices a
    // database that appears where none was.
    static QByteArray bytes(const QString &folder)
    {
        QFile file(QDir(folder).filePath(StoragePaths::databaseFileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeDatabase(const QString &folder, const QString &company)
    {
        auto client = std::make_shared<Client>();
        client->setValue(QStringLiteral("company"), Value::text(company));
        QFile file(QDir(folder).filePath(StoragePaths::databaseFileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(DatabaseArchive::encode({client})) > 0);
    }
};

// Each road gets five rows, fifteen in all: two that must pass without a question and three that
// answer it. The empty answer of the first two keeps the test from laying one down.
void TestDataPane::choosingTheDataFolder_data()
{
    QTest::addColumn<QString>("road");   // "switch on", "chooser", "switch off"
    QTest::addColumn<QString>("found");  // what the new data folder holds
    QTest::addColumn<QString>("answer"); // to the question, when it comes
    for (const char *road : {"switch on", "chooser", "switch off"}) {
        for (const char *found : {"empty", "loaded"})
            QTest::addRow("%s, %s", road, found) << road << found << QString();
        for (const char *answer : {"Abbrechen", "Öffnen", "Ersetzen …"})
            QTest::addRow("%s, other database, %s", road, answer)
                << road << "other" << QString::fromUtf8(answer);
    }
}

void TestDataPane::choosingTheDataFolder()
{
    QFETCH(QString, road);
    QFETCH(QString, found);
    QFETCH(QString, answer);
    QTemporaryDir rowDir;
    Settings &settings = Settings::shared();
    const QString standard = QDir::cleanPath(StoragePaths::defaultDataFolder());
    QVERIFY(QDir().mkpath(standard));
    // Ours is where the program starts; the target is where the road leads. "loaded" reaches
    // ours by another spelling (a link), so it is the same database.
    const bool toStandard = road == QLatin1String("switch off");
    const QString ours =
        road == QLatin1String("switch on") ? standard : rowDir.filePath(QStringLiteral("Eigener"));
    QString target = toStandard ? standard : rowDir.filePath(QStringLiteral("Ziel"));
    QString oursSetting = ours;
    QString targetSetting = target;
    if (found == QLatin1String("loaded")) {
        const QString link = rowDir.filePath(QStringLiteral("Verweis"));
        // Example: for "chooser, loaded" ours is Eigener, the path handed to the chooser is
        // Verweis/ and the target becomes Eigener too. For "switch off, loaded" the program starts
        // through Verweis, which leads to the standard folder it is then switched to.
        if (toStandard) {
            QVERIFY(QFile::link(standard, link));
            oursSetting = link;
        } else {
            QVERIFY(QDir().mkpath(ours));
            QVERIFY(QFile::link(ours, link));
            targetSetting = link + QLatin1Char('/');
            target = ours;
        }
    }
    // In this one case `ours` still names Eigener, which is not used; the files lie in the
    // standard folder behind the link.
    const QString oursReal = toStandard && found == QLatin1String("loaded") ? standard : ours;
    QVERIFY(QDir().mkpath(oursReal));
    QVERIFY(QDir().mkpath(target));
    writeDatabase(oursReal, QStringLiteral("Unsere Firma"));
    if (found == QLatin1String("other"))
        writeDatabase(target, QStringLiteral("Andere Firma"));

    // With these set, startProgram() lays down no answer for the first alert and its wait for the
    // migration ends at once.
    settings.setBool(QStringLiteral("veryFirstAlertDone"), true);
    settings.setBool(QStringLiteral("5StartEver"), true);
    settings.setBool(Migration::doneKey, true);
    settings.setBool(StoragePaths::backupFor2015Key, true);
    const bool useCustomBefore = road != QLatin1String("switch on");
    // For "switch on" the target's path is stored while the switch is still off, so turning it on
    // leads there without a chooser.
    const QString customBefore = road == QLatin1String("switch on") ? targetSetting : oursSetting;
    settings.setBool(StoragePaths::useCustomLocationKey, useCustomBefore);
    settings.setString(StoragePaths::customLocationPathKey, customBefore);
    startProgram();
    QCOMPARE(m_delegate->currentClient()->text(QStringLiteral("company")),
             QStringLiteral("Unsere Firma"));
    // From here the loaded data differ from what writeDatabase() put on disk, so a later save can
    // be told from the old file.
    m_delegate->currentClient()->setValue(QStringLiteral("company"),
                                          Value::text(QStringLiteral("Unsere Firma, geändert")));
    // Taken after the start, so that nothing the start itself wrote counts as a change made by the
    // click.
    const QByteArray oursBefore = bytes(oursReal);
    const QByteArray targetBefore = bytes(target);
    // Read before "Ersetzen …" writes the folder anew.
    const QDateTime foundChanged =
        QFileInfo(QDir(target).filePath(StoragePaths::databaseFileName)).lastModified();

    QXPreferencePanel *prefs = m_window->preferences();
    prefs->changePanes(QXPreferencePanel::Data);
    prefs->show();
    QVERIFY(QTest::qWaitForWindowExposed(prefs));
    auto *useCustom = prefs->findChild<QCheckBox *>(StoragePaths::useCustomLocationKey);
    auto *chooser = prefs->findChild<QPushButton *>(QStringLiteral("setLibraryPath"));
    QVERIFY(useCustom && chooser);
    QCOMPARE(useCustom->isChecked(), useCustomBefore);
    ScriptedPanels panels;
    // The alerts are counted from here, so one shown during the start is not taken for the
    // question.
    const int shownBefore = m_alerts->count();
    if (road == QLatin1String("chooser")) {
        // Answers are laid down before the click that brings the alerts up: the warning's first,
        // then the question's.
        m_alerts->answer(QStringLiteral("OK")); // the warning about own folders
        panels.answer(targetSetting);
    }
    if (!answer.isEmpty())
        m_alerts->answer(answer);
    if (road == QLatin1String("chooser"))
        QTest::mouseClick(chooser, Qt::LeftButton);
    else
        QTest::mouseClick(useCustom, Qt::LeftButton);

    // Asked only for another database, naming its folder and age.
    QStringList questions;
    for (const ShownAlert &alert : m_alerts->shown().mid(shownBefore))
        if (alert.title == QLatin1String("Achtung!"))
            questions << alert.text;
    QCOMPARE(questions.size(), found == QLatin1String("other") ? 1 : 0);
    if (!questions.isEmpty()) {
        const QString changed =
            QLocale(QLocale::German, QLocale::Germany)
                .toString(foundChanged, QStringLiteral("dd.MM.yyyy, HH:mm"));
        QCOMPARE(questions.first(),
                 QStringLiteral("Im Ordner „%1“ liegt bereits eine Kolvar Datenbank (geändert am "
                                "%2).")
                     .arg(target, changed));
        QCOMPARE(m_alerts->shown().last().buttons,
                 (QStringList{"Abbrechen", "Öffnen", "Ersetzen …"}));
    }
    // An answer left over means that an alert it was meant for never came.
    QCOMPARE(m_alerts->pendingAnswers(), 0);

    const bool cancelled = answer == QLatin1String("Abbrechen");
    // The folder the program must write to from now on. After "Abbrechen" it stayed with ours, and
    // for "loaded" both paths lead to the same file.
    const QString writesTo = cancelled || found == QLatin1String("loaded") ? oursReal : target;
    if (cancelled) {
        // Everything as it was: the settings, the switch, both files.
        QCOMPARE(settings.boolForKey(StoragePaths::useCustomLocationKey), useCustomBefore);
        QCOMPARE(settings.stringForKey(StoragePaths::customLocationPathKey), customBefore);
        QCOMPARE(useCustom->isChecked(), useCustomBefore);
        QCOMPARE(bytes(oursReal), oursBefore);
        QCOMPARE(bytes(target), targetBefore);
    } else if (answer == QStringLiteral("Öffnen")) {
        // Ours was saved where it was, then the found one opened.
        QCOMPARE(storedCompanies(oursReal), QStringList{"Unsere Firma, geändert"});
        QCOMPARE(bytes(target), targetBefore);
        QCOMPARE(m_delegate->currentClient()->text(QStringLiteral("company")),
                 QStringLiteral("Andere Firma"));
    } else if (answer.startsWith(QStringLiteral("Ersetzen"))) {
        // The database that was replaced stays beside the new one under a name with a changing
        // part, hence the pattern. There must be exactly one copy, equal to the old file byte for
        // byte.
        const QStringList copies =
            QDir(target).entryList({QStringLiteral("Kolvar_vor_Ersetzen_*.kvdb4")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QFile copy(QDir(target).filePath(copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), targetBefore);
        QCOMPARE(storedCompanies(target), QStringList{"Unsere Firma, geändert"});
        // The changed data went to the target only; the file in our old folder still holds the
        // state from before the click.
        QCOMPARE(bytes(oursReal), oursBefore);
    } else {
        // Without a question, in an empty folder or the same one, changing the folder does not
        // touch our file.
        QCOMPARE(bytes(oursReal), oursBefore);
    }
    if (!cancelled)
        QCOMPARE(useCustom->isChecked(), road != QLatin1String("switch off"));

    // The autosave after it writes to the folder chosen, or to ours where it stayed.
    const QByteArray oursNow = bytes(oursReal);
    // A third name, found in neither file so far, so reading it back proves that this very save
    // wrote there.
    m_delegate->currentClient()->setValue(QStringLiteral("company"),
                                          Value::text(QStringLiteral("Nach dem Sichern")));
    // The spy has to listen before autoSave(), which only starts the work and reports its end
    // through the signal.
    QSignalSpy finished(&m_delegate->database(), &Database::saveFinished);
    QCOMPARE(m_delegate->database().autoSave().status, Database::SaveStatus::Started);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.last().first().value<Database::SaveResult>().status,
             Database::SaveStatus::Saved);
    QCOMPARE(storedCompanies(writesTo), QStringList{"Nach dem Sichern"});
    // The folder not written to keeps its bytes. Where target and ours are the same folder there
    // is no second file to compare.
    if (writesTo != oursReal)
        QCOMPARE(bytes(oursReal), oursNow);
    else if (target != oursReal)
        QCOMPARE(bytes(target), targetBefore);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Kolvar"));
    QCOMPARE(m_alerts->unscriptedCount(), 0);
    QCOMPARE(panels.unscriptedCount(), 0);
}

QTEST_MAIN(TestDataPane)
#include "tst_datapane.moc"
