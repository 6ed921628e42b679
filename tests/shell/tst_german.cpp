#include "app/databasearchive.h"
#include "app/exchangearchives.h"
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "app/storagepaths.h"
#include "entries/addcontroller.h"
#include "export/exportlines.h"
#include "platform/keyedarchive.h"
#include "platform/localization.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/mainwindow.h"
#include "shell/shellinstall.h"
#include "shell/programinstall.h"
#include "statement/printjob.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The program speaks German whole: Qt's own dialogs, the reasons of failed file operations and
// archives, and no word of another desktop.
class TestGerman : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void qtDialogsSpeakGerman();
    void failedFilesGiveGermanReasons_data();
    void failedFilesGiveGermanReasons();
    void unreadableDatabaseAlert_data();
    void unreadableDatabaseAlert();
    void windowsAndMenusSpeakOfThisDesktop();

private:
    void start();
    static void verifyGerman(const QString &text);

    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedAlerts> m_alerts;
    std::unique_ptr<KolvarAppDelegate> m_delegate;
    std::unique_ptr<MainWindow> m_window;
};

void TestGerman::initTestCase()
{
    Localization::installTranslator();
}

void TestGerman::init()
{
    QStandardPaths::setTestModeEnabled(true);
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).removeRecursively();
    const QString file = m_dir.filePath(QStringLiteral("german.conf"));
    QFile::remove(file);
    Settings::resetShared(file);
    m_alerts = std::make_unique<ScriptedAlerts>();
}

void TestGerman::cleanup()
{
    m_window.reset();
    m_delegate.reset();
    m_alerts.reset();
}

void TestGerman::start()
{
    m_delegate = std::make_unique<KolvarAppDelegate>(Settings::shared());
    m_window = std::make_unique<MainWindow>(m_delegate.get());
    installProgram(*m_window, *m_delegate, Settings::shared());
    if (!Settings::shared().boolForKey(QStringLiteral("veryFirstAlertDone")))
        m_alerts->answer(0);
    QVERIFY(m_delegate->awakeFromNib(m_window.get()));
    QVERIFY(
        QTest::qWaitFor([] { return Settings::shared().boolForKey(Migration::doneKey); }, 10000));
    QTest::qWait(200);
}

// The words of Qt's and the C library's English reasons, and of the archive codec's.
void TestGerman::verifyGerman(const QString &text)
{
    // "Ã" is German read in the wrong encoding.
    for (const char *english : {"No such", "Permission", "denied", "root", "not a", "Unknown",
                                "error", "failed", "cannot", "Ã"}) {
        if (text.contains(QLatin1String(english), Qt::CaseInsensitive))
            QFAIL(qPrintable(QStringLiteral("English „%1“ in: %2")
                                 .arg(QLatin1String(english), text)));
    }
}

void TestGerman::qtDialogsSpeakGerman()
{
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close | QDialogButtonBox::Save);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Abbrechen"));
    QCOMPARE(box.button(QDialogButtonBox::Close)->text().remove(u'&'), QStringLiteral("Schließen"));

    QFileDialog files(nullptr, QStringLiteral("Sichern"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    QStringList labels;
    for (const QLabel *label : files.findChildren<QLabel *>())
        labels.append(label->text().remove(u'&'));
    QVERIFY2(labels.contains(QStringLiteral("Dateiname:")), qPrintable(labels.join(u'|')));
    QStringList buttons;
    for (const QAbstractButton *button : files.findChildren<QAbstractButton *>())
        buttons.append(button->text().remove(u'&'));
    QVERIFY2(buttons.contains(QStringLiteral("Abbrechen")), qPrintable(buttons.join(u'|')));
    QVERIFY(!buttons.contains(QStringLiteral("Cancel")));

    QPrinter printer;
    QPrintDialog print(&printer);
    QStringList printTexts{print.windowTitle()};
    for (const QAbstractButton *button : print.findChildren<QAbstractButton *>())
        printTexts.append(button->text().remove(u'&'));
    QVERIFY2(printTexts.contains(QStringLiteral("Drucken")), qPrintable(printTexts.join(u'|')));
    QVERIFY(!printTexts.contains(QStringLiteral("Print")));
    QVERIFY(!printTexts.contains(QStringLiteral("Cancel")));
}

void TestGerman::failedFilesGiveGermanReasons_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("missing folder") << m_dir.filePath(QStringLiteral("nicht/da"));
    // A folder nobody may write in; root writes everywhere but in the kernel's folders.
    QTest::newRow("read-only folder") << QStringLiteral("/sys");
}

void TestGerman::failedFilesGiveGermanReasons()
{
    QFETCH(QString, folder);
    const QString pdf = QDir(folder).filePath(QStringLiteral("Übersicht.pdf"));
    const Result<void> printed = PrintJob::writeFile(pdf, QByteArrayLiteral("%PDF-1.4"));
    QVERIFY(!printed.ok());
    verifyGerman(printed.error);

    const QString archive = QDir(folder).filePath(QStringLiteral("Konten.kolacc"));
    const QString written = ExchangeArchives::writeFile(archive, QByteArrayLiteral("bplist00"));
    QVERIFY(!written.isEmpty());
    verifyGerman(written);

    QString exportError;
    ExportText::writeLines(QDir(folder).filePath(QStringLiteral("Export.csv")),
                           {ExportLine{QStringLiteral("a;b\n"), nullptr}},
                           Encodings::Encoding::Utf8, exportError);
    QVERIFY(!exportError.isEmpty());
    verifyGerman(exportError);
    QVERIFY(!QFile::exists(pdf));
}

void TestGerman::unreadableDatabaseAlert_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no archive") << QByteArray("Das ist keine Datenbank, nur Text.\n");
    QTest::newRow("cut archive") << DatabaseArchive::encode({}).left(60);
    QTest::newRow("archive without clients")
        << KeyedArchive::archive(ArchiveNode::fromDictionary({}));
    QTest::newRow("root no dictionary") << KeyedArchive::archive(ArchiveNode::fromArray({}));
    QTest::newRow("a folder in its place") << QByteArray("<folder>");
}

void TestGerman::unreadableDatabaseAlert()
{
    QFETCH(QByteArray, bytes);
    const QString folder = StoragePaths::defaultDataFolder();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(StoragePaths::databaseFileName);
    const bool folderInPlace = bytes == "<folder>";
    if (folderInPlace) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    Settings::shared().setBool(Migration::doneKey, true);
    start();
    bool told = false;
    for (const ShownAlert &alert : m_alerts->shown()) {
        if (!alert.text.contains(QStringLiteral("konnte nicht gelesen werden")))
            continue;
        told = true;
        verifyGerman(alert.text);
        // The reason stands in brackets within the sentence, which ends once.
        QVERIFY2(!alert.text.contains(QStringLiteral(".).")), qPrintable(alert.text));
        if (folderInPlace)
            QVERIFY2(alert.text.contains(QStringLiteral("(„%1“ ist ein Ordner, keine Datei).")
                                             .arg(QDir::toNativeSeparators(path))),
                     qPrintable(alert.text));
    }
    QVERIFY(told);
    if (folderInPlace) {
        QVERIFY(QFileInfo(path).isDir());
        return;
    }
    // The file stays as it was.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

void TestGerman::windowsAndMenusSpeakOfThisDesktop()
{
    start();
    QStringList texts;
    std::function<void(QMenu *)> collectMenu = [&](QMenu *menu) {
        texts.append(menu->title());
        for (QAction *action : menu->actions()) {
            texts << action->text() << action->toolTip();
            if (action->menu())
                collectMenu(action->menu());
        }
    };
    for (QAction *action : m_window->menuBar()->actions())
        if (action->menu())
            collectMenu(action->menu());
    for (QWidget *widget : QApplication::allWidgets()) {
        texts << widget->windowTitle() << widget->toolTip();
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        for (QAction *action : widget->actions())
            texts << action->text() << action->toolTip();
    }
    QVERIFY(texts.size() > 100);
    for (const QString &text : std::as_const(texts)) {
        const QString plain = QString(text).remove(u'&').remove(QStringLiteral("CSV Mac"));
        for (const char *foreign : {"Mac", "Finder", "Ablage", "iBook", "Time Machine", "Cancel",
                                    "Close", "Kolvar News"})
            QVERIFY2(!plain.contains(QLatin1String(foreign)),
                     qPrintable(QStringLiteral("„%1“ in „%2“").arg(QLatin1String(foreign), text)));
    }
    // The menu the file-open refusal names is there.
    QVERIFY(m_window->menu(QStringLiteral("Datei")));
    bool data = false;
    for (QAction *action : m_window->menu(QStringLiteral("Datei"))->actions())
        data = data || action->text() == QStringLiteral("Kolvar Daten");
    QVERIFY(data);
}

QTEST_MAIN(TestGerman)
#include "tst_german.moc"
