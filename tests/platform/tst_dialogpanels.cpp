#include "platform/dialogpanels.h"
#include "platform/scriptedalerts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Acts on the next file dialog shown; one acted on before (still closing) is not taken again.
void whenDialogShown(const std::function<void(QFileDialog *)> &act, int attempts = 200)
{
    QTimer::singleShot(10, [act, attempts] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog && !dialog->property("actedOn").toBool()) {
            dialog->setProperty("actedOn", true);
            act(dialog);
        } else if (attempts > 0) {
            whenDialogShown(act, attempts - 1);
        }
    });
}

// Types into the name field, as the user would, and presses the dialog's OK.
void typeAndAccept(QFileDialog *dialog, const QString &typed)
{
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
    static_cast<QDialog *>(dialog)->accept(); // the file dialog's own checks run
}

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestDialogPanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup() { QVERIFY2(m_unexpected.isEmpty(), qPrintable(m_unexpected.join(u'|'))); }
    void saveProposesNameAndAddsExtension();
    void openChoosesExistingFiles();
    void cancelGivesNothing();
    void fileOfAnotherKindIsRefused();
    void folderPanelAndLastFolder();
    void typedFolderIsTheOneChosen_data();
    void typedFolderIsTheOneChosen();

private:
    DialogPanels m_panels;
    QTemporaryDir m_dir;
    QTimer m_watchdog;
    QStringList m_unexpected;
};

void TestDialogPanels::initTestCase()
{
    Panels::setCurrent(&m_panels);
    // A message the file dialog raises itself (file not found, overwrite?) would wait for a
    // click that never comes; close it and fail the test instead.
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            m_unexpected << box->text();
            box->done(0);
        }
    });
    m_watchdog.start(20);
}

void TestDialogPanels::saveProposesNameAndAddsExtension()
{
    QString title, proposed;
    QStringList filters;
    bool readOnly = true;
    whenDialogShown([&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        filters = dialog->nameFilters();
        readOnly = dialog->testOption(QFileDialog::ReadOnly);
        typeAndAccept(dialog, QStringLiteral("Export"));
    });
    SavePanel panel;
    panel.title = UiText("Kolvar Benutzer Exportieren");
    panel.proposedName = QStringLiteral("Kolvar Benutzer");
    panel.allowedExtension = QStringLiteral("kvdbc");
    panel.directory = m_dir.path();
    QCOMPARE(Panels::current().save(panel), m_dir.filePath(QStringLiteral("Export.kvdbc")));
    QCOMPARE(title, QStringLiteral("Kolvar Benutzer Exportieren"));
    QCOMPARE(proposed, QStringLiteral("Kolvar Benutzer"));
    QVERIFY(filters.join(QLatin1Char(' ')).contains(QLatin1String("*.kvdbc")));
    QVERIFY(!readOnly); // folders may be created
}

void TestDialogPanels::openChoosesExistingFiles()
{
    touch(m_dir.filePath(QStringLiteral("a.kvdby")));
    touch(m_dir.filePath(QStringLiteral("b.kvdby")));
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    whenDialogShown([&](QFileDialog *dialog) {
        mode = dialog->fileMode();
        typeAndAccept(dialog, QStringLiteral("\"a.kvdby\" \"b.kvdby\""));
    });
    OpenPanel panel;
    panel.title = UiText("Kolvar Jahr importieren");
    panel.allowedExtensions = {QStringLiteral("kvdby")};
    panel.allowsMultipleSelection = true;
    panel.directory = m_dir.path();
    QCOMPARE(Panels::current().open(panel),
             QStringList({m_dir.filePath(QStringLiteral("a.kvdby")),
                          m_dir.filePath(QStringLiteral("b.kvdby"))}));
    QCOMPARE(mode, QFileDialog::ExistingFiles);
}

void TestDialogPanels::cancelGivesNothing()
{
    whenDialogShown([](QFileDialog *dialog) { dialog->reject(); });
    SavePanel panel;
    panel.title = UiText("Kolvar Datenbank exportieren");
    panel.allowedExtension = QStringLiteral("kvdb2015");
    panel.directory = m_dir.path();
    QVERIFY(Panels::current().save(panel).isEmpty());
}

// A bank statement typed as "auszug.pdf" into the CSV import's dialog: the program says which
// endings it takes and shows the dialog again in that folder, where the CSV file is chosen.
void TestDialogPanels::fileOfAnotherKindIsRefused()
{
    const QString folder = m_dir.filePath(QStringLiteral("Bank"));
    QVERIFY(QDir().mkpath(folder));
    touch(folder + QStringLiteral("/auszug.pdf"));
    touch(folder + QStringLiteral("/umsatz.csv"));
    ScriptedAlerts alerts;
    QString secondFolder;
    whenDialogShown([&](QFileDialog *dialog) {
        typeAndAccept(dialog, folder + QStringLiteral("/auszug.pdf"));
        whenDialogShown([&](QFileDialog *again) {
            secondFolder = again->directory().absolutePath();
            typeAndAccept(again, QStringLiteral("umsatz.csv"));
        });
    });
    OpenPanel panel;
    panel.title = UiText("CSV Datei auswählen");
    panel.allowedExtensions = {QStringLiteral("csv"), QStringLiteral("txt")};
    panel.directory = m_dir.path();
    QCOMPARE(Panels::current().open(panel), QStringList{folder + QStringLiteral("/umsatz.csv")});
    QCOMPARE(alerts.count(), 1);
    QCOMPARE(alerts.last().text,
             QStringLiteral("Die Datei „auszug.pdf“ kann hier nicht geöffnet werden. Bitte wähle "
                            "eine Datei mit einer der Endungen „.csv“, „.txt“."));
    QCOMPARE(secondFolder, folder);
}

void TestDialogPanels::folderPanelAndLastFolder()
{
    const QString folder = m_dir.filePath(QStringLiteral("Backup"));
    QVERIFY(QDir().mkpath(folder));
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    whenDialogShown([&](QFileDialog *dialog) {
        mode = dialog->fileMode();
        typeAndAccept(dialog, QStringLiteral("Backup"));
    });
    QCOMPARE(Panels::current().chooseFolder("Backup Ordner wählen", m_dir.path()), folder);
    QCOMPARE(mode, QFileDialog::Directory);

    // A panel without a folder of its own opens where the last one was left.
    QString shownFolder;
    whenDialogShown([&](QFileDialog *dialog) {
        shownFolder = dialog->directory().absolutePath();
        dialog->reject();
    });
    OpenPanel panel;
    panel.title = UiText("Kolvar Abrechnung importieren");
    Panels::current().open(panel);
    QVERIFY(shownFolder == m_dir.path() || shownFolder == folder);
}

void TestDialogPanels::typedFolderIsTheOneChosen_data()
{
    QTest::addColumn<QString>("typed"); // "<dir>" the test's folder, "~" the home
    QTest::addColumn<QString>("chosen");
    QTest::newRow("absolute path") << "<dir>/Belege" << "<dir>/Belege";
    QTest::newRow("final slash") << "<dir>/Belege/" << "<dir>/Belege";
    QTest::newRow("from the home") << "~/Belege" << "~/Belege";
    QTest::newRow("in the folder shown") << "Kolvar/Backup" << "<dir>/Dokumente/Kolvar/Backup";
}

// A folder whose path is typed into the name field is the one chosen, also while another row of
// the folder shown is still selected.
void TestDialogPanels::typedFolderIsTheOneChosen()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    const QString shown = m_dir.filePath(QStringLiteral("Dokumente"));
    QVERIFY(QDir().mkpath(shown + QStringLiteral("/Kolvar/Backup")));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("Belege"))));
    QVERIFY(QDir().mkpath(QDir::home().filePath(QStringLiteral("Belege"))));
    for (QString *text : {&typed, &chosen}) {
        text->replace(QStringLiteral("<dir>"), m_dir.path());
        if (text->startsWith(QLatin1Char('~')))
            text->replace(0, 1, QDir::homePath());
    }
    if (typed.startsWith(QDir::homePath()) && chosen == typed)
        typed.replace(0, QDir::homePath().size(), QStringLiteral("~"));
    whenDialogShown([&](QFileDialog *dialog) {
        // A row clicked first, then the path typed into the name field and Return.
        dialog->selectFile(shown + QStringLiteral("/Kolvar"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        name->selectAll();
        QTest::keyClicks(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
    QCOMPARE(Panels::current().chooseFolder("Ordner wählen", shown), chosen);
}

QTEST_MAIN(TestDialogPanels)
#include "tst_dialogpanels.moc"
