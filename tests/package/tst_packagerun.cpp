/*
 * Drives PackageController from the user's action to the last alert, with real files, a controller
 * tree and a journal. Fixture sets up one client with a filled and an empty year, TitleAlerts
 * answers the alerts in place of a user, and run() starts the package and waits for its finished
 * signal. The tests then check the sequence of alert titles and what lies in the package folder,
 * which tells a guard's refusal, a failure, a cancellation and a success apart. That folder is not
 * part of a test's temporary data, so it is cleared explicitly before a run.
 */
#include "../journal/journaltesthelpers.h"
#include "app/controllertree.h"
#include "app/exchangearchives.h"
#include "app/exchangecommands.h"
#include "app/kolvarappdelegate.h"
#include "app/processend.h"
#include "app/storagepaths.h"
#include "app/entrysettings.h"
#include "journal/journalcontroller.h"
#include "journal/journalsettings.h"
#include "journal/journalwindow.h"
#include "model/client.h"
#include "package/packagecontroller.h"
#include "package/packagefeature.h"
#include "package/packagefiles.h"
#include "package/packagemail.h"
#include "platform/alerts.h"
#include "platform/scriptedpanels.h"
#include "platform/settings.h"
#include "platform/workspace.h"
#include "export/workbookdump.h"
#include "print/printtestsupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace JournalFixture;

namespace {

// Answers each alert by its title and notes what the package folder held when it was shown.
class TitleAlerts final : public Alerts
{
public:
    // Takes over as the current alerts and hands back to the previous ones on destruction, so
    // objects of this class have to be destroyed in reverse order of creation.
    TitleAlerts() { m_previous = Alerts::setCurrent(this); }
    ~TitleAlerts() override { Alerts::setCurrent(m_previous); }

    // The button to press, by alert title. A title without an entry gets the first button.
    QHash<QString, int> answers;
    QList<ShownAlert> shown;
    // Overwritten by each alert, so after a run it describes the moment of the last one.
    QStringList filesWhenShown;
    // Must be set before the run. Fixture does so once the package controller exists, because the
    // path comes from there.
    QString folder;

    QStringList titles() const
    {
        QStringList out;
        for (const ShownAlert &alert : shown)
            out << alert.title;
        return out;
    }

protected:
    // Returns at once in place of a click, so a run goes through its alerts without a dialog on
    // screen.
    int present(const ShownAlert &alert) override
    {
        shown << alert;
        filesWhenShown = QDir(folder + QStringLiteral("/Dateien")).entryList(QDir::Files);
        return answers.value(alert.title, Alerts::FirstButton);
    }

private:
    Alerts *m_previous = nullptr;
};

// Creates the parent folders too, so a test can write into a folder that does not exist yet.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// The world a run needs. The order of construction matters, see the members at the end.
struct Fixture
{
    explicit Fixture(const QString &dataFolder)
        : settings(dataFolder + QStringLiteral("/settings.plist"))
        , tree(settings)
        , journal(tree, settings, nullptr)
        , package(tree, settings, &journal, nullptr)
    {
        // Lets the run pass the first-entry guard; guards() and journalWindowButton() switch it
        // off again for their refusals.
        settings.setBool(EntrySettings::firstStepsDone, true);
        // Makes the data folder the place for documents, so the two attachments below count as
        // lying inside and are copied.
        settings.setString(StoragePaths::docPathKey, dataFolder);
        // The same file name in two folders, which gives "Rechnung.pdf" and "Rechnung (2).pdf" in
        // the package.
        const QString a = writeFile(dataFolder + QStringLiteral("/a/Rechnung.pdf"), "a");
        const QString b = writeFile(dataFolder + QStringLiteral("/b/Rechnung.pdf"), "b");
        auto first = entry(QStringLiteral("Papier"), day(2015, 1, 5), -50);
        first->setValue(ItemKey::filePath, Value::text(a));
        auto second = entry(QStringLiteral("Toner"), day(2015, 1, 6), -80);
        second->setValue(ItemKey::filePath, Value::text(b));
        auto y = year(QStringLiteral("2015"), {period(QStringLiteral("Januar"), {first, second})});
        // A year without periods, at index 1, for the guard against packing an empty year.
        auto empty = year(QStringLiteral("2016"), {});
        auto client = std::make_shared<Client>();
        client->setTheYears(makeList<Year>({y, empty}));
        clients = makeList<Client>({client});
        tree.clients()->setContent(clients);
        // Comes after setContent(), because there is no year to select before the tree has its
        // clients.
        tree.years()->setSelectionIndex(0);
        alerts.folder = package.folder();
        // A folder left by an earlier test would bring up the question about replacing it and
        // change the sequence of alerts.
        QDir(package.folder()).removeRecursively();
    }

    // Runs the package to its end.
    bool run()
    {
        // The spy has to exist before the action, or an early signal would be lost. A run refused
        // by a guard is over when the action returns, so there is nothing to wait for. True means
        // only that the run ended, not that it succeeded; the alert titles tell that.
        QSignalSpy done(&package, &PackageController::finished);
        package.steuerberaterAction();
        return package.isRunning() ? done.wait(60000) : true;
    }

    // Members are built in this order and destroyed in reverse. The alerts come first so that they
    // are in place for the whole life of the controllers, and settings, tree and journal precede
    // the objects that take them as arguments.
    TitleAlerts alerts;
    // Keeps the requests to open something, so tests can tell whether the folder was shown.
    RecordingWorkspace workspace;
    Settings settings;
    ControllerTree tree;
    // The same list the tree shows, kept so that tests can reach into the books and empty them.
    RecordList<Client> clients;
    JournalController journal;
    PackageController package;
};

// Lists folders along with files, sorted by name. Hidden entries do not appear, so a check for
// those needs its own listing.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestPackageRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each row of its table. Resetting the pointer deletes the
    // previous folder with its contents.
    void init() { m_data.reset(new QTemporaryDir); }
    void guards_data();
    void guards();
    void wholePackageAfterTheLastCopy();
    void deletionDuringTheRunReachesNoFile();
    void existingFolder_data();
    void existingFolder();
    void failedCopyIsNamedAndOffersNoMail();
    void importedArchiveReadsNothingOutside();
    void unwritableDesktop();
    void cancel();
    void mail_data();
    void mail();
    void journalWindowButton_data();
    void journalWindowButton();

private:
    std::unique_ptr<QTemporaryDir> m_data;
};

// The first two rows stop at a guard with a single alert; the last one goes through and shows the
// opening and the closing alert.
void TestPackageRun::guards_data()
{
    QTest::addColumn<bool>("firstSteps");
    QTest::addColumn<bool>("entries");
    QTest::addColumn<int>("year");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("no first entry") << false << false << 0 << QStringList{"Hinweis!"};
    QTest::newRow("no period") << true << true << 1 << QStringList{"Fehler!"};
    // Books begun by an import: entries, but none ever typed.
    QTest::newRow("imported entries") << false << true << 0
                                      << QStringList({"Geduld!", "Erfolgreich!"});
}

void TestPackageRun::guards()
{
    QFETCH(bool, firstSteps);
    QFETCH(bool, entries);
    QFETCH(int, year);
    QFETCH(QStringList, titles);
    Fixture f(m_data->path());
    f.settings.setBool(EntrySettings::firstStepsDone, firstSteps);
    // Empties the period but keeps it, so this case differs from the year without periods.
    if (!entries)
        f.clients->first()->theYears()->first()->thelists()->first()->items()->clear();
    f.tree.years()->setSelectionIndex(year);
    QVERIFY(f.run());
    QCOMPARE(f.alerts.titles(), titles);
    // More than one title means that the run got past the guards, and only then may a folder
    // exist. A refused run must not leave one behind.
    QCOMPARE(QFileInfo::exists(f.package.folder()), titles.size() > 1);
    // The journal is left in its tax adviser mode whether the run was refused or completed.
    QCOMPARE(f.journal.actionKind(), unsigned(JournalController::TaxAdviser));
    QDir(f.package.folder()).removeRecursively();
}

// Every file lands, and "Erfolgreich!" comes only once the (slow) copy has ended.
void TestPackageRun::wholePackageAfterTheLastCopy()
{
    Fixture f(m_data->path());
    // At 300 ms a file, the two copies take at least 600 ms. A success message shown too early
    // would find fewer than two files in the folder.
    f.package.setCopier([](const QString &source, const QString &target, QString *error) {
        QThread::msleep(300);
        return PackageFiles::copyFile(source, target, error);
    });
    QVERIFY(f.run());
    QCOMPARE(f.alerts.titles(), QStringList({"Geduld!", "Erfolgreich!"}));
    QCOMPARE(f.alerts.filesWhenShown, QStringList({"Rechnung (2).pdf", "Rechnung.pdf"}));
    // The order matters beyond the labels: mail() presses the third button, and unanswered alerts
    // get the first, which is "OK" here.
    QCOMPARE(f.alerts.shown.last().buttons,
             QStringList({"OK", "Anzeigen", "Als Mailanhang verschicken …"}));
    QCOMPARE(filesIn(f.package.folder()),
             QStringList({"Belege.csv", "Dateien", "Gewinnermittlung.pdf", "Jahresbericht.csv",
                          "Jahresbericht.xlsx", "Jahresbericht.xml", "Kolvar.pdf", "Steuern.pdf",
                          QString::fromUtf8("Übersicht.pdf")}));
    for (const char *report : {"Kolvar.pdf", "Übersicht.pdf", "Steuern.pdf", "Gewinnermittlung.pdf"}) {
        // The names are decoded as UTF-8 because of the "Ü" in the list above.
        QFile pdf(f.package.folder() + "/" + QString::fromUtf8(report));
        QVERIFY2(pdf.open(QIODevice::ReadOnly), report);
        QVERIFY2(pdf.read(5) == "%PDF-", report);
    }
    // Confirming with "OK" opens nothing.
    QVERIFY(f.workspace.requests().isEmpty());
}

// An entry deleted in the books while the package runs, once its first file is written: every
// file still shows the year as it stood when the run began, and the books have lost the entry.
void TestPackageRun::deletionDuringTheRunReachesNoFile()
{
    Fixture f(m_data->path());
    // The entries controller shows the entries of the selected period, so without this selection
    // "Toner" would not be among its objects.
    f.tree.lists()->setSelectionIndex(0);
    const YearPtr year = std::dynamic_pointer_cast<Year>(f.tree.years()->selectedObject());
    const ThelistPtr january = year->thelists()->first();
    const ItemPtr toner = january->items()->at(1);
    QVERIFY(f.tree.items()->arrangedObjects().contains(toner));
    const QString folder = f.package.folder();
    QTimer deleter;
    // With an interval of zero the timer fires whenever the event loop is free, so the deletion
    // slips in between the steps of the run on the main thread.
    deleter.setInterval(0);
    connect(&deleter, &QTimer::timeout, this, [&] {
        if (!QFileInfo::exists(folder + "/Jahresbericht.csv"))
            return;
        f.tree.items()->removeObject(toner);
        deleter.stop();
    });
    deleter.start();
    QVERIFY(f.run());
    // The timer stops only after deleting. If it were still active, the entry would never have
    // been removed and the checks below would prove nothing.
    QVERIFY(!deleter.isActive());
    QVERIFY(!january->items()->contains(toner));
    QCOMPARE(f.alerts.titles(), QStringList({"Geduld!", "Erfolgreich!"}));

    for (const char *name : {"Jahresbericht.csv", "Jahresbericht.xml", "Belege.csv"}) {
        QFile file(folder + "/" + name);
        QVERIFY2(file.open(QIODevice::ReadOnly), name);
        const QByteArray bytes = file.readAll();
        // Both words are plain ASCII, so one search works for the Mac OS Roman files and the UTF-8
        // file alike.
        QVERIFY2(bytes.contains("Papier") && bytes.contains("Toner"), name);
    }
    const QJsonObject workbook = WorkbookDump::read(folder + "/Jahresbericht.xlsx");
    QVERIFY(!workbook.isEmpty());
    const QByteArray cells = QJsonDocument(workbook).toJson();
    QVERIFY(cells.contains("Papier") && cells.contains("Toner"));
    for (const char *report : {"Übersicht.pdf", "Gewinnermittlung.pdf"}) {
        QFile file(folder + "/" + QString::fromUtf8(report));
        QVERIFY2(file.open(QIODevice::ReadOnly), report);
        PrintTest::Pdf pdf(file.readAll());
        const QString text = pdf.allText();
        QVERIFY2(text.contains("Papier") && text.contains("Toner"), qPrintable(text));
    }
    // The turnover adds both: 50 and 80 of expenses.
    QFile turnover(folder + "/Kolvar.pdf");
    QVERIFY(turnover.open(QIODevice::ReadOnly));
    PrintTest::Pdf pdf(turnover.readAll());
    // -50 and -80 give -130,00. Had the deletion reached this report, it would show -50,00
    // instead.
    QVERIFY2(pdf.allText().contains("-130,00"), qPrintable(pdf.allText()));
    QCOMPARE(filesIn(folder + "/Dateien"), QStringList({"Rechnung (2).pdf", "Rechnung.pdf"}));
}

// The rows are named after the button that the user would press.
void TestPackageRun::existingFolder_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("Abbrechen") << false;
    QTest::newRow("Ersetzen") << true;
}

void TestPackageRun::existingFolder()
{
    QFETCH(bool, replace);
    // The environment must set XDG_DATA_HOME. Its trash is emptied first, since an older item of
    // the same name could make the new one land under a different name than the one checked below.
    const QString trash = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Trash";
    QDir(trash).removeRecursively();
    Fixture f(m_data->path());
    // Has to follow the Fixture, whose constructor removes the package folder.
    const QString old = writeFile(f.package.folder() + "/Dateien/Alt.pdf", "old");
    f.alerts.answers.insert("Hinweis!", replace ? Alerts::SecondButton : Alerts::FirstButton);
    QVERIFY(f.run());
    // The question is the second alert, after "Geduld!". "Abbrechen" is the first button, so
    // leaving it unanswered would also keep the old folder.
    QCOMPARE(f.alerts.shown.at(1).buttons, QStringList({"Abbrechen", "Ersetzen"}));
    if (!replace) {
        QCOMPARE(f.alerts.titles(), QStringList({"Geduld!", "Hinweis!"}));
        // Refusing leaves the old folder exactly as it was, with nothing from the new run mixed
        // in.
        QCOMPARE(filesIn(f.package.folder()), QStringList{"Dateien"});
        QCOMPARE(filesIn(f.package.folder() + "/Dateien"), QStringList{"Alt.pdf"});
        return;
    }
    QCOMPARE(f.alerts.titles().last(), QStringLiteral("Erfolgreich!"));
    QVERIFY(!QFileInfo::exists(old));
    // The old folder goes to the trash as a whole under its own name, so replacing it does not
    // destroy what was in it.
    const QString trashed = trash + "/files/Kolvar Jahresberichte/Dateien/Alt.pdf";
    QVERIFY2(QFileInfo::exists(trashed), qPrintable(trashed));
    QDir(trash).removeRecursively();
}

void TestPackageRun::failedCopyIsNamedAndOffersNoMail()
{
    Fixture f(m_data->path());
    // Fails for both files. The message is built from the target's name, so finding "Rechnung
    // (2).pdf" in the alert shows that the run went on after the first failure and reported the
    // second.
    f.package.setCopier([](const QString &, const QString &target, QString *error) {
        *error = QStringLiteral("„%1“ konnte nicht kopiert werden.").arg(QFileInfo(target).fileName());
        return false;
    });
    QVERIFY(f.run());
    const ShownAlert last = f.alerts.shown.last();
    QCOMPARE(last.title, QStringLiteral("Fehler!"));
    QVERIFY(last.text.contains("Rechnung (2).pdf"));
    // Without the third button, an incomplete package cannot be sent by mail.
    QCOMPARE(last.buttons, QStringList({"OK", "Anzeigen"}));
}

// A year archive from elsewhere names files outside the documents folder; imported through
// "Kolvar Jahr importieren" and packed with "Steuerberater-Paket …", only the file inside is
// copied, and one "Hinweis!" names the others.
void TestPackageRun::importedArchiveReadsNothingOutside()
{
    const QString data = m_data->path();
    // A subfolder of the data folder, so that "home" lies beside it and really is outside.
    const QString documents = data + "/Dokumente";
    const QString inside = writeFile(documents + "/Rechnung.pdf", "inside");
    const QString secret = writeFile(data + "/home/.ssh/id_rsa", "secret key");
    QVERIFY(QFile::link("/etc/passwd", documents + "/passwd.pdf"));
    // Four ways to point outside: an absolute path, a climb with "..", a link placed inside the
    // folder, and a relative path.
    const QStringList hostile{secret, documents + "/../home/.ssh/id_rsa", documents + "/passwd.pdf",
                              "home/.ssh/id_rsa"};
    QList<ItemPtr> entries;
    entries << entry("Innen", day(2015, 1, 2), -10);
    entries.last()->setValue(ItemKey::filePath, Value::text(inside));
    for (const QString &path : hostile) {
        entries << entry("Fremd", day(2015, 1, 3), -10);
        entries.last()->setValue(ItemKey::filePath, Value::text(path));
    }
    const QString archive = data + "/fremd.kvdby";
    // writeYear() returns an error text, and an empty one means the archive was written.
    QVERIFY(ExchangeArchives::writeYear(archive, year("2015", {period("Januar", entries)})).isEmpty());

    // Redirects Qt's standard paths to test locations, away from the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    Settings settings(data + "/Kolvar.conf");
    settings.setBool(StoragePaths::useCustomLocationKey, true);
    settings.setString(StoragePaths::customLocationPathKey, data);
    settings.setString(StoragePaths::docPathKey, documents);
    settings.setBool(EntrySettings::firstStepsDone, true);
    // Alerts and panels are created before the delegate, so they are in place for whatever it
    // shows.
    TitleAlerts alerts;
    ScriptedPanels panels;
    KolvarAppDelegate delegate(settings);
    // The imported year goes to the selected client, so there has to be one, and it has to be
    // selected.
    delegate.clientController()->addObject(std::make_shared<Client>());
    delegate.clientController()->setSelectionIndex(0);
    // The answer is queued before the import starts, because the file panel is asked for during
    // the call.
    panels.answer(archive);
    delegate.exchange().importYear();
    QCOMPARE(delegate.yearController()->arrangedObjects().size(), 1);
    delegate.yearController()->setSelectionIndex(0);

    JournalController journal(delegate.controllers(), settings, nullptr);
    PackageController package(delegate.controllers(), settings, &journal, nullptr);
    alerts.folder = package.folder();
    QDir(package.folder()).removeRecursively();
    QSignalSpy done(&package, &PackageController::finished);
    package.steuerberaterAction();
    QVERIFY(!package.isRunning() || done.wait(60000));

    QCOMPARE(filesIn(package.folder() + "/Dateien"), QStringList{"Rechnung.pdf"});
    // "Hinweis!" does not stop the run here: it reports the files left out, and the package is
    // still completed.
    QCOMPARE(alerts.titles(), QStringList({"Geduld!", "Hinweis!", "Erfolgreich!"}));
    const QString notice = alerts.shown.at(1).text;
    for (const QString &path : hostile)
        QVERIFY2(notice.contains(QStringLiteral("„%1“ – nicht im Ordner für Dateien").arg(path)),
                 qPrintable(notice));
    QVERIFY(!notice.contains(inside + "“"));
    QDir(package.folder()).removeRecursively();
}

void TestPackageRun::unwritableDesktop()
{
    Fixture f(m_data->path());
    const QString desktop = QFileInfo(f.package.folder()).absolutePath();
    // A file where the desktop folder should be: nothing can be made there, even as root.
    QDir(desktop).removeRecursively();
    writeFile(desktop, "no folder");
    const bool ran = f.run();
    // Put right before the checks, since a failing QVERIFY leaves the function and the file would
    // then block the desktop folder for later tests.
    QFile::remove(desktop);
    QVERIFY(ran);
    // "Geduld!" shows that the run got past its guards before it failed.
    QCOMPARE(f.alerts.titles(), QStringList({"Geduld!", "Fehler!"}));
    QVERIFY(!QFileInfo::exists(f.package.folder()));
}

void TestPackageRun::cancel()
{
    Fixture f(m_data->path());
    // Does not use run(), because the cancellation has to fall between the start and the end.
    QSignalSpy done(&f.package, &PackageController::finished);
    f.package.steuerberaterAction();
    QVERIFY(f.package.isRunning());
    f.package.cancel();
    // wait() counts only signals from this point on, so the end must be reported through the event
    // loop and not from within cancel().
    QVERIFY(done.wait(60000));
    QCOMPARE(f.alerts.shown.last().text,
             QStringLiteral("Das Zusammenstellen wurde abgebrochen. Auf deinem Schreibtisch wurde "
                            "kein Ordner „Kolvar Jahresberichte“ angelegt."));
    // Nothing of the run is left: neither the package nor its hidden folder.
    QVERIFY(!QFileInfo::exists(f.package.folder()));
    QVERIFY(f.package.stagingFolder().isEmpty());
    const QString desktop = QFileInfo(f.package.folder()).absolutePath();
    // QDir::Hidden is needed because the names searched for begin with a dot.
    QCOMPARE(QDir(desktop).entryList({QStringLiteral(".kolvar-package-*")},
                                     QDir::AllEntries | QDir::Hidden),
             QStringList());
}

void TestPackageRun::mail_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<int>("exitCode"); // -1: no xdg-email
    QTest::addColumn<bool>("prepared");
    QTest::newRow("thunderbird") << "thunderbird.desktop" << 0 << true;
    // xdg-email would succeed in this row, so the refusal comes from the mail program alone.
    QTest::newRow("unknown client") << "mutt.desktop" << 0 << false;
    QTest::newRow("no xdg-email") << "thunderbird.desktop" << -1 << false;
    QTest::newRow("xdg-email fails") << "org.kde.kmail2.desktop" << 3 << false;
}

void TestPackageRun::mail()
{
    QFETCH(QString, client);
    QFETCH(int, exitCode);
    QFETCH(bool, prepared);
    const QString bin = m_data->filePath("bin");
    const QString argsFile = m_data->filePath("args");
    // Stands in for the query for the default mail program and prints the row's client whatever it
    // is asked.
    writeFile(bin + "/xdg-mime", QStringLiteral("#!/bin/sh\necho %1\n").arg(client).toUtf8());
    if (exitCode >= 0) {
        // Writes its arguments to a file, one per line, and ends with the row's exit code. With -1
        // this script is not created at all.
        writeFile(bin + "/xdg-email",
                  QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n"
                                 "exit %2\n").arg(argsFile).arg(exitCode).toUtf8());
    }
    // New files are not executable. The owner also needs to read them, because the shell opens the
    // script.
    for (const QString &tool : QDir(bin).entryList(QDir::Files))
        QFile::setPermissions(bin + "/" + tool, QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Only the fakes and the system's own folders: a real xdg-email must not answer.
    qputenv("PATH", (bin + ":/usr/bin:/bin").toLocal8Bit());

    Fixture f(m_data->path());
    // The third button of the closing alert asks for the mail.
    f.alerts.answers.insert("Erfolgreich!", Alerts::ThirdButton);
    QSignalSpy mailed(&f.package, &PackageController::mailFinished);
    const bool ran = f.run();
    // Waits separately, as the mail step ends after the package itself has finished.
    const bool ended = mailed.wait(60000);
    // Restored before the checks, because a failing one returns at once and would leave later
    // tests with the fakes' path.
    qputenv("PATH", path);
    QVERIFY(ran);
    QVERIFY(ended);
    QCOMPARE(mailed.first().first().toBool(), prepared);
    if (prepared) {
        QFile args(argsFile);
        QVERIFY(args.open(QIODevice::ReadOnly));
        // Compares the complete argument list, including the blank at the end of the body text, so
        // an extra or missing argument fails as well.
        QCOMPARE(QString::fromUtf8(args.readAll()),
                 QStringLiteral("--body\nNivra Kolvar Anhang \n--attach\n%1\n")
                     .arg(PackageMail::archivePath()));
        QProcess unzip;
        unzip.start("unzip", {"-l", PackageMail::archivePath()});
        const ProcessEnd listed = waitForEnd(unzip, 30000);
        QVERIFY2(listed.succeeded(), qPrintable(listed.describe()));
        const QByteArray listing = unzip.readAllStandardOutput();
        // The archive holds the package folder itself, so unpacking gives one folder and not loose
        // files.
        QVERIFY(listing.contains("Kolvar Jahresberichte/Dateien/Rechnung.pdf"));
        QVERIFY(f.workspace.requests().isEmpty());
        return;
    }
    // When no mail could be prepared, the user is shown the folder and a text in its place.
    QCOMPARE(f.workspace.last().target, f.package.folder());
    QCOMPARE(f.alerts.shown.last().text, PackageMail::fallbackText);
}

void TestPackageRun::journalWindowButton_data()
{
    QTest::addColumn<bool>("firstSteps");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("guard") << false << QStringList{"Hinweis!"};
    QTest::newRow("whole run") << true << QStringList({"Geduld!", "Erfolgreich!"});
}

// The journal window's button runs the package; during a run its busy bar stands in for it.
void TestPackageRun::journalWindowButton()
{
    QFETCH(bool, firstSteps);
    QFETCH(QStringList, titles);
    Fixture f(m_data->path());
    attachPackageToJournal(f.package, f.journal);
    f.settings.setBool(JournalSettings::patience, true);
    f.journal.openJournalWindow();
    JournalWindow *window = f.journal.journalWindow();
    QVERIFY(window->isVisible());
    // Found by object name, so renaming the widgets in the window breaks this lookup; the check
    // below catches the null pointers.
    QPushButton *button = window->findChild<QPushButton *>("steuerberaterButton");
    QProgressBar *indicator = window->findChild<QProgressBar *>("steuerberaterIndicator");
    QVERIFY(button && indicator);
    QVERIFY(button->isVisible());
    QVERIFY(!indicator->isVisible());
    // Changed while the window is already open, so the guard has to read the setting at the click.
    f.settings.setBool(EntrySettings::firstStepsDone, firstSteps);
    // Without a first entry the books hold none either.
    if (!firstSteps)
        f.clients->first()->theYears()->first()->thelists()->first()->items()->clear();

    QSignalSpy done(&f.package, &PackageController::finished);
    QTest::mouseClick(button, Qt::LeftButton);
    // A refused run is over when the click returns and leaves the button in place. A real one is
    // still going on, with the button hidden and the bar showing.
    QCOMPARE(f.package.isRunning(), firstSteps);
    QCOMPARE(button->isVisible(), !firstSteps);
    QCOMPARE(indicator->isVisible(), firstSteps);
    if (firstSteps) {
        // The main window's item while the run goes on starts nothing.
        f.package.action()->trigger();
        QVERIFY(done.wait(60000));
    }
    // A second run started by the trigger above would add its own titles to this list.
    QCOMPARE(f.alerts.titles(), titles);
    QCOMPARE(f.journal.actionKind(), unsigned(JournalController::TaxAdviser));
    QVERIFY(button->isVisible());
    QVERIFY(!indicator->isVisible());
    QCOMPARE(QFileInfo::exists(f.package.folder() + "/Kolvar.pdf"), firstSteps);
}

// Windows and widgets need a full QApplication, so the variant without a GUI would not do here.
QTEST_MAIN(TestPackageRun)
#include "tst_packagerun.moc"
