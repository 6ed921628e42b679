#include "app/databasearchive.h"
#include "app/exchangearchives.h"
#include "app/januarybook.h"
#include "app/storagepaths.h"
#include "entries/entrytesthelpers.h"
#include "entries/entrywindow.h"
#include "model/account.h"
#include "package/packagecontroller.h"
#include "package/packagefiles.h"
#include "model/recordkeys.h"
#include "platform/messageboxalerts.h"
#include "platform/scriptedpanels.h"
#include "shell/preferencepanel.h"
#include "shell/programfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QSignalSpy>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

// Answers from the scripted alerts, except the alert that has the button `button`: `hook` runs
// in its place (a real box, an ending while it is open, a window manager's activation after it).
class HookedAlerts final : public Alerts
{
public:
    HookedAlerts(ScriptedAlerts &scripted, const QString &button,
                 std::function<int(const ShownAlert &)> hook)
        : m_scripted(scripted)
        , m_button(button)
        , m_hook(std::move(hook))
    {
        m_previous = Alerts::setCurrent(this);
    }
    ~HookedAlerts() override { Alerts::setCurrent(m_previous); }

protected:
    int present(const ShownAlert &alert) override
    {
        if (alert.buttons.contains(m_button))
            return m_hook(alert);
        Alert forwarded{
            UiText::verbatim(alert.title), UiText::verbatim(alert.text), {}, alert.style};
        for (const QString &button : alert.buttons)
            forwarded.buttons.append(UiText::verbatim(button));
        return m_scripted.run(forwarded);
    }

private:
    ScriptedAlerts &m_scripted;
    QString m_button;
    std::function<int(const ShownAlert &)> m_hook;
    Alerts *m_previous = nullptr;
};

// "title amount" of every entry of the first period of each client, in order.
QStringList entriesOf(const QList<ClientPtr> &clients)
{
    QStringList entries;
    for (const ClientPtr &client : clients) {
        if (!client->theYears() || client->theYears()->isEmpty())
            continue;
        const ThelistPtr period = client->theYears()->first()->thelists()->first();
        for (const ItemPtr &item : *period->items())
            entries << QStringLiteral("%1 %2").arg(
                item->text(ItemKey::title), QString::number(item->floatValue(ItemKey::amount)));
    }
    return entries;
}

QList<ClientPtr> readArchive(const QString &folder)
{
    QFile file(QDir(folder).filePath(StoragePaths::databaseFileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto decoded = DatabaseArchive::decode(file.readAll());
    return decoded.ok() ? decoded.value : QList<ClientPtr>();
}

QByteArray archiveBytes(const QString &folder)
{
    QFile file(QDir(folder).filePath(StoragePaths::databaseFileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The ways the program ends and the roads that replace the database, met while a question is
// open or an entry is being typed: what was stored reaches the disk, no draft does, and the
// data folder stays the one in use until the user confirms another.
class TestEndings : public QObject, protected ProgramFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void endingDuringTheFolderQuestion_data();
    void endingDuringTheFolderQuestion();
    void replacingTheTreeAsksAboutTheOpenEntry_data();
    void replacingTheTreeAsksAboutTheOpenEntry();
    void stayingAfterTheCloseButtonKeepsTheKeyboard();
    void typedPaymentKeptByEveryEnding_data();
    void typedPaymentKeptByEveryEnding();
    void endingDuringThePackage_data();
    void endingDuringThePackage();

private:
    // Ours in the standard folder with "Drucker" stored; `entry` then open in the window ("new":
    // "Papier" typed, "edited": " neu" typed behind the stored title); the other database in
    // m_other, reached by the data pane's switch.
    void start(const QString &entry);
    ThelistPtr january() const;
    EntryWindow *window() const { return m_entries->entryWindow(); }
    QCheckBox *folderSwitch();
    QString standard() const { return QDir::cleanPath(StoragePaths::defaultDataFolder()); }
    QStringList copiesIn(const QString &folder, const QString &pattern) const
    {
        return QDir(folder).entryList({pattern}, QDir::Files);
    }

    std::unique_ptr<QTemporaryDir> m_otherDir;
    QString m_other;
    QByteArray m_otherBytes;
};

void TestEndings::init()
{
    resetHome(QStringLiteral("endings.conf"));
    m_otherDir = std::make_unique<QTemporaryDir>();
    m_other = QDir::cleanPath(m_otherDir->filePath(QStringLiteral("Andere")));
    QVERIFY(QDir().mkpath(m_other));
    auto client = std::make_shared<Client>();
    client->setValue(QStringLiteral("company"), Value::text(QStringLiteral("Andere Firma")));
    const ThelistPtr period = makeJanuary2026(*client);
    auto item = std::make_shared<Item>();
    item->setValue(ItemKey::title, Value::text(QStringLiteral("Fremder Posten")));
    item->setValue(ItemKey::amount, Value::fromFloat(7.0f));
    period->items()->append(item);
    m_otherBytes = DatabaseArchive::encode({client});
    QFile file(QDir(m_other).filePath(StoragePaths::databaseFileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(m_otherBytes) == m_otherBytes.size());
}

void TestEndings::cleanup()
{
    // A stop signal ended every event loop, and would end the next row's at once: a main loop
    // that ends again leaves none ended.
    if (m_delegate && m_delegate->sessionEnding()) {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    stopProgram();
    m_otherDir.reset();
}

ThelistPtr TestEndings::january() const
{
    const ClientPtr client = m_delegate->currentClient();
    if (!client || !client->theYears() || client->theYears()->isEmpty())
        return nullptr;
    return client->theYears()->first()->thelists()->first();
}

void TestEndings::start(const QString &entry)
{
    startProgram();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    Settings::shared().setBool(StoragePaths::useCustomLocationKey, false);
    Settings::shared().setString(StoragePaths::customLocationPathKey, m_other);
    makeJanuary2026(*m_delegate->currentClient());
    QVERIFY(january());
    QCOMPARE(m_delegate->listController()->selectedObject(), RecordPtr(january()));
    m_alerts->clear();

    m_entries->action(QStringLiteral("addItem"))->trigger();
    QVERIFY(window()->isVisible());
    typeText(window()->titleField(), QStringLiteral("Drucker"));
    QTest::mouseClick(window()->expenseButton(), Qt::LeftButton);
    QTest::keyClicks(window()->sumField(), QStringLiteral("500"));
    window()->dateField()->selectAll();
    QTest::keyClicks(window()->dateField(), QStringLiteral("15.01.2026"));
    QTest::mouseClick(window()->storeButton(), Qt::LeftButton);
    QVERIFY(!window()->isVisible());
    QCOMPARE(january()->items()->size(), 1);

    if (entry == QLatin1String("new")) {
        m_entries->action(QStringLiteral("addItem"))->trigger();
        typeText(window()->titleField(), QStringLiteral("Papier"));
        QTest::mouseClick(window()->expenseButton(), Qt::LeftButton);
        QTest::keyClicks(window()->sumField(), QStringLiteral("20"));
        window()->dateField()->selectAll();
        QTest::keyClicks(window()->dateField(), QStringLiteral("16.01.2026"));
    } else if (entry == QLatin1String("edited")) {
        m_delegate->itemsController()->setSelectedObjects({january()->items()->first()});
        m_entries->action(QStringLiteral("editItem"))->trigger();
        QTest::keyClicks(window()->titleField(), QStringLiteral(" neu"));
    }
    if (!entry.isEmpty())
        QVERIFY(window()->isVisible());
}

QCheckBox *TestEndings::folderSwitch()
{
    QXPreferencePanel *prefs = m_window->preferences();
    prefs->changePanes(QXPreferencePanel::Data);
    prefs->show();
    if (!QTest::qWaitForWindowExposed(prefs))
        return nullptr;
    return prefs->findChild<QCheckBox *>(StoragePaths::useCustomLocationKey);
}

void TestEndings::endingDuringTheFolderQuestion_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("entry"); // open in the window besides the stored one
    for (const char *ending : {"SIGTERM", "SIGHUP", "logout"})
        for (const char *entry : {"", "new", "edited"})
            QTest::addRow("%s, %s", ending, *entry ? entry : "stored only")
                << QString::fromLatin1(ending) << QString::fromLatin1(entry);
}

// The folder question is open in a real box when the program is ended: the box is answered as
// its cancel, the stored entry is saved where it was (the open entry's draft is not), and the
// settings on disk still name the folder in use, during the question as after it.
void TestEndings::endingDuringTheFolderQuestion()
{
    QFETCH(QString, ending);
    QFETCH(QString, entry);
    start(entry);
    const QString confPath = Settings::shared().fileName();
    QStringList during;
    bool boxShown = false;
    HookedAlerts alerts(*m_alerts, QStringLiteral("Öffnen"), [&](const ShownAlert &alert) {
        // What a kill at this moment would leave for the next start.
        if (Settings::shared().synchronize()) {
            Settings reader(confPath);
            during << (reader.boolForKey(StoragePaths::useCustomLocationKey)
                           ? QStringLiteral("eigener Ort")
                           : QStringLiteral("Standard"));
        }
        QMessageBox *box = MessageBoxAlerts::createMessageBox(alert);
        QTimer::singleShot(0, box, [&, box] {
            boxShown = box->isVisible();
            if (ending == QLatin1String("logout"))
                m_delegate->saveAtSessionEnd();
            else
                ::kill(::getpid(), ending == QLatin1String("SIGTERM") ? SIGTERM : SIGHUP);
        });
        // A box nobody ends fails the test instead of hanging it.
        QTimer::singleShot(20000, box, &QMessageBox::reject);
        box->exec();
        QAbstractButton *clicked = box->clickedButton();
        const int answer = clicked ? clicked->property("alertIndex").toInt() : Alerts::NoButton;
        delete box;
        return answer;
    });
    QCheckBox *useCustom = folderSwitch();
    QVERIFY(useCustom);
    QTest::mouseClick(useCustom, Qt::LeftButton);
    QVERIFY(boxShown);
    QCOMPARE(during, QStringList{QStringLiteral("Standard")});
    if (ending != QLatin1String("logout"))
        QTRY_VERIFY(m_delegate->sessionEnding());
    QCOMPARE(m_alerts->count(), 0);

    // Stored work on disk, no draft; the other database untouched, no copy made beside it.
    QCOMPARE(entriesOf(readArchive(standard())), QStringList{QStringLiteral("Drucker 500")});
    QCOMPARE(archiveBytes(m_other), m_otherBytes);
    QCOMPARE(QDir(m_other).entryList(QDir::Files), QStringList{StoragePaths::databaseFileName});
    // The settings as before the question, read from the file.
    QVERIFY(Settings::shared().synchronize());
    Settings reader(confPath);
    QCOMPARE(reader.boolForKey(StoragePaths::useCustomLocationKey), false);
    QCOMPARE(reader.stringForKey(StoragePaths::customLocationPathKey), m_other);
    QCOMPARE(useCustom->isChecked(), false);
}

void TestEndings::replacingTheTreeAsksAboutTheOpenEntry_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("kept"); // our entries as kept by the road
    const QStringList stored{QStringLiteral("Drucker 500")};
    const QStringList withNew{QStringLiteral("Drucker 500"), QStringLiteral("Papier 20")};
    const QStringList edited{QStringLiteral("Drucker neu 500")};
    for (const char *road :
         {"Öffnen", "Ersetzen …", "Datenbank importieren …", "Konten importieren …"}) {
        const auto row = [road](const char *entry, const char *answer, const QStringList &kept) {
            QTest::addRow("%s, %s, %s", road, entry, answer)
                << QString::fromUtf8(road) << QString::fromLatin1(entry)
                << QString::fromUtf8(answer) << kept;
        };
        row("new", "Sichern", withNew);
        row("new", "Verwerfen", stored);
        row("new", "Abbrechen", QStringList());
        row("edited", "Sichern", edited);
        row("edited", "Verwerfen", stored);
        row("edited", "Abbrechen", QStringList());
    }
}

// "Öffnen" and "Ersetzen …" of the folder question and the replacing imports (the database, the
// accounts), with an entry open in the window: asked about it as Strg+Q asks, before anything is
// saved, copied or replaced.
// "Abbrechen" leaves everything as it was, the entry open as typed; otherwise our database is
// kept with the entry as answered, and the window shows nothing of the tree that went.
void TestEndings::replacingTheTreeAsksAboutTheOpenEntry()
{
    QFETCH(QString, road);
    QFETCH(QString, entry);
    QFETCH(QString, answer);
    QFETCH(QStringList, kept);
    start(entry);
    const QByteArray oursBefore = archiveBytes(standard());
    const bool accounts = road.startsWith(QLatin1String("Konten"));
    const bool import = road.startsWith(QLatin1String("Datenbank")) || accounts;
    ScriptedPanels panels;
    const QString file = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                             .filePath(accounts ? QStringLiteral("Import.kmdb")
                                                : QStringLiteral("Import.kvdb2015"));
    const QList<AccountPtr> accountsBefore = *m_delegate->currentClient()->accounts();
    if (import) {
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        auto imported = std::make_shared<Client>();
        imported->setValue(QStringLiteral("company"), Value::text(QStringLiteral("Importiert")));
        auto account = std::make_shared<Account>();
        account->setValue(QStringLiteral("title"), Value::text(QStringLiteral("Importkonto")));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(accounts ? ExchangeArchives::encodeAccounts({account})
                           : ExchangeArchives::encodeDatabase({imported}));
        out.close();
        panels.answer(file);
        m_alerts->answer(QStringLiteral("Importieren …"));
    } else {
        m_alerts->answer(road);
    }
    m_alerts->answer(answer);
    // An autosave may come in between on a slow machine; only the road's own writes count.
    QSignalSpy saves(&m_delegate->database(), &Database::saveFinished);
    if (import) {
        m_window
            ->findChild<QAction *>(accounts ? QStringLiteral("importAccounts")
                                            : QStringLiteral("importDatabase"))
            ->trigger();
    } else {
        QCheckBox *useCustom = folderSwitch();
        QVERIFY(useCustom);
        QTest::mouseClick(useCustom, Qt::LeftButton);
    }
    QCOMPARE(m_alerts->pendingAnswers(), 0);
    QVERIFY2(m_alerts->failures().isEmpty(), qPrintable(m_alerts->failures().join(", ")));
    QCOMPARE(m_alerts->count(), 2);
    const ShownAlert question = m_alerts->last();
    QCOMPARE(question.text,
             QStringLiteral("Der geöffnete Posten hat Änderungen, die noch nicht gesichert sind."));
    QCOMPARE(question.buttons, (QStringList{"Sichern", "Verwerfen", "Abbrechen"}));

    const QStringList preCopies = copiesIn(m_other, StoragePaths::pre2015CopyName);
    const QStringList replaceCopies = copiesIn(m_other, QStringLiteral("Kolvar_vor_Ersetzen_*"));
    const QStringList importCopies = copiesIn(standard(), QStringLiteral("Kolvar_vor_Import_*"));
    if (answer == QLatin1String("Abbrechen")) {
        // No switch, no import: the entry still open as typed, nothing written or copied.
        QVERIFY(window()->isVisible());
        QCOMPARE(window()->titleField()->text(), entry == QLatin1String("new")
                                                     ? QStringLiteral("Papier")
                                                     : QStringLiteral("Drucker neu"));
        QVERIFY(!Settings::shared().boolForKey(StoragePaths::useCustomLocationKey));
        QCOMPARE(Settings::shared().stringForKey(StoragePaths::customLocationPathKey), m_other);
        if (saves.isEmpty())
            QCOMPARE(archiveBytes(standard()), oursBefore);
        QCOMPARE(archiveBytes(m_other), m_otherBytes);
        QVERIFY(preCopies.isEmpty() && replaceCopies.isEmpty() && importCopies.isEmpty());
        QCOMPARE(m_delegate->currentClient()->text(QStringLiteral("company")),
                 QStringLiteral("Neue Firma"));
        QCOMPARE(*m_delegate->currentClient()->accounts(), accountsBefore);
        return;
    }
    QVERIFY(!window()->isVisible());
    if (road == QStringLiteral("Öffnen")) {
        // Ours saved where it was, with the entry as answered; the other one opened untouched.
        QCOMPARE(entriesOf(readArchive(standard())), kept);
        QCOMPARE(archiveBytes(m_other), m_otherBytes);
        QCOMPARE(preCopies.size(), 1);
        QCOMPARE(m_delegate->currentClient()->text(QStringLiteral("company")),
                 QStringLiteral("Andere Firma"));
        QCOMPARE(entriesOf(*m_delegate->clients()),
                 QStringList{QStringLiteral("Fremder Posten 7")});
    } else if (road == QStringLiteral("Ersetzen …")) {
        QCOMPARE(entriesOf(readArchive(m_other)), kept);
        QCOMPARE(replaceCopies.size(), 1);
        QFile copy(QDir(m_other).filePath(replaceCopies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), m_otherBytes);
        QCOMPARE(preCopies.size(), 1);
    } else {
        // The safety copy holds ours with the entry as answered, and no draft; the imported
        // database (or accounts) in view.
        QCOMPARE(importCopies.size(), 1);
        const auto safety =
            ExchangeArchives::readDatabase(QDir(standard()).filePath(importCopies.first()));
        QVERIFY(safety.ok());
        QCOMPARE(entriesOf(safety.value), kept);
        if (accounts) {
            QCOMPARE(m_delegate->currentClient()->text(QStringLiteral("company")),
                     QStringLiteral("Neue Firma"));
            QCOMPARE(entriesOf(*m_delegate->clients()), kept);
            const QList<AccountPtr> now = *m_delegate->currentClient()->accounts();
            QCOMPARE(now.size(), 1);
            QCOMPARE(now.first()->text(QStringLiteral("title")), QStringLiteral("Importkonto"));
        } else {
            QCOMPARE(m_delegate->currentClient()->text(QStringLiteral("company")),
                     QStringLiteral("Importiert"));
        }
        QVERIFY(preCopies.isEmpty());
    }
    QVERIFY(!m_entries->session().isOpen());
}

// The close button's quit, answered "Nicht beenden" about a typed entry: the box hands the
// activation back to the window it was opened over, the main window; the entry window takes it
// back, so the next keystroke goes into the entry.
void TestEndings::stayingAfterTheCloseButtonKeepsTheKeyboard()
{
    start(QStringLiteral("new"));
    HookedAlerts alerts(*m_alerts, QStringLiteral("Nicht beenden"), [&](const ShownAlert &) {
        m_window->activateWindow();
        return 2; // "Nicht beenden"
    });
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->close();
    QVERIFY(m_window->isVisible());
    QVERIFY(window()->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(window()));
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus && window()->isAncestorOf(focus));
}

void TestEndings::typedPaymentKeptByEveryEnding_data()
{
    QTest::addColumn<QString>("ending");
    for (const char *ending : {"Strg+Q", "SIGTERM", "logout", "window closed"})
        QTest::newRow(ending) << QString::fromLatin1(ending);
}

// A payment typed into the "Voranmeldung" window and not yet left reaches the disk whichever
// way the program ends, as closing the window keeps it.
void TestEndings::typedPaymentKeptByEveryEnding()
{
    QFETCH(QString, ending);
    start(QString());
    QAction *open = nullptr;
    for (QAction *action : m_window->findChildren<QAction *>()) {
        if (action->objectName() == QLatin1String("voranmeldungButton"))
            open = action;
    }
    QVERIFY(open);
    open->trigger();
    QWidget *voranmeldung = nullptr;
    QTRY_VERIFY((voranmeldung = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("voranmeldungWindow") && widget->isVisible())
                return widget;
        return static_cast<QWidget *>(nullptr);
    }()));
    auto *payment = voranmeldung->findChild<QLineEdit *>(QStringLiteral("tabPaymentField"));
    QVERIFY(payment);
    QTRY_VERIFY(payment->isVisible() && payment->isEnabled());
    QApplication::setActiveWindow(voranmeldung);
    QVERIFY(QTest::qWaitForWindowActive(voranmeldung));
    payment->setFocus();
    QTRY_VERIFY(payment->hasFocus());
    payment->selectAll();
    QTest::keyClicks(payment, QStringLiteral("123,45"));
    QVERIFY(payment->hasFocus());

    if (ending == QLatin1String("Strg+Q")) {
        QTest::keyClick(voranmeldung, Qt::Key_Q, Qt::ControlModifier);
    } else if (ending == QLatin1String("SIGTERM")) {
        ::kill(::getpid(), SIGTERM);
        QTRY_VERIFY(m_delegate->sessionEnding());
    } else if (ending == QLatin1String("logout")) {
        m_delegate->saveAtSessionEnd();
    } else {
        voranmeldung->close();
        QVERIFY(m_delegate->applicationShouldTerminate());
    }
    const QList<ClientPtr> clients = readArchive(standard());
    QVERIFY(!clients.isEmpty() && clients.first()->theYears() &&
            !clients.first()->theYears()->isEmpty());
    const ThelistPtr period = clients.first()->theYears()->first()->thelists()->first();
    QCOMPARE(period->floatValue(ThelistKey::payment), double(123.45f));
    QCOMPARE(m_alerts->count(), 0);
}

void TestEndings::endingDuringThePackage_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("answer"); // to the question of Strg+Q
    QTest::newRow("Strg+Q, Trotzdem beenden") << "Strg+Q" << "Trotzdem beenden";
    QTest::newRow("Strg+Q, Nicht beenden") << "Strg+Q" << "Nicht beenden";
    QTest::newRow("SIGTERM") << "SIGTERM" << "";
    QTest::newRow("logout") << "logout" << "";
}

// "Steuerberater-Paket …" under way when the program is ended: Strg+Q asks first; ended, the
// run stops and leaves nothing on the desktop, neither the package under its name nor its
// hidden folder, and what was stored is saved. Kept running, the run ends whole.
void TestEndings::endingDuringThePackage()
{
    QFETCH(QString, ending);
    QFETCH(QString, answer);
    start(QString());
    const QString documents = m_otherDir->filePath(QStringLiteral("Dokumente"));
    QVERIFY(QDir().mkpath(documents));
    Settings::shared().setString(StoragePaths::docPathKey, documents);
    QFile receipt(QDir(documents).filePath(QStringLiteral("Rechnung.pdf")));
    QVERIFY(receipt.open(QIODevice::WriteOnly));
    receipt.write("%PDF-1.4 Beleg");
    receipt.close();
    january()->items()->first()->setValue(ItemKey::filePath, Value::text(receipt.fileName()));
    m_delegate->yearController()->setSelectionIndex(0);

    auto *package = m_window->findChild<PackageController *>();
    QVERIFY(package);
    const QString desktop = m_otherDir->filePath(QStringLiteral("Schreibtisch"));
    package->setFolder(QDir(desktop).filePath(PackageFiles::folderName));
    // The copy of the receipt waits until the test lets it go: the run is under way at the end.
    auto held = std::make_shared<std::atomic<bool>>(true);
    package->setCopier([held](const QString &source, const QString &target, QString *error) {
        while (held->load())
            QThread::msleep(1);
        return PackageFiles::copyFile(source, target, error);
    });
    const auto release = qScopeGuard([held] { held->store(false); });
    const auto onDesktop = [&desktop] {
        return QDir(desktop).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };

    package->steuerberaterAction();
    QVERIFY(package->isRunning());
    QVERIFY(!package->stagingFolder().isEmpty());
    QCOMPARE(onDesktop().size(), 1);
    m_alerts->clear();
    if (ending == QLatin1String("Strg+Q")) {
        m_alerts->answer(answer);
        // Strg+Q's action ("Beenden"), as the key reaches it from the run's progress.
        QVERIFY(package->progressDialog() && package->progressDialog()->isVisible());
        auto *quit = m_window->findChild<QAction *>(QStringLiteral("quitApp"));
        QVERIFY(quit);
        QCOMPARE(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        quit->trigger();
        QCOMPARE(m_alerts->count(), 1);
        QCOMPARE(m_alerts->last().title, QStringLiteral("Achtung!"));
        QCOMPARE(m_alerts->last().buttons,
                 (QStringList{QStringLiteral("Nicht beenden"), QStringLiteral("Trotzdem beenden")}));
        QCOMPARE(m_window->isVisible(), answer == QLatin1String("Nicht beenden"));
    } else if (ending == QLatin1String("SIGTERM")) {
        QCOMPARE(::kill(::getpid(), SIGTERM), 0);
        QTRY_VERIFY(m_delegate->sessionEnding());
    } else {
        m_delegate->saveAtSessionEnd();
    }
    QVERIFY2(m_alerts->failures().isEmpty(), qPrintable(m_alerts->failures().join(", ")));

    if (answer == QLatin1String("Nicht beenden")) {
        // The run goes on and ends whole, under its name.
        QVERIFY(package->isRunning());
        QSignalSpy finished(package, &PackageController::finished);
        held->store(false);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        QCOMPARE(m_alerts->last().title, QStringLiteral("Erfolgreich!"));
        QCOMPARE(onDesktop(), QStringList{PackageFiles::folderName});
        QVERIFY(QFile::exists(QDir(package->folder()).filePath(QStringLiteral("Belege.csv"))));
        QVERIFY(QFile::exists(
            QDir(package->folder()).filePath(QStringLiteral("Dateien/Rechnung.pdf"))));
        return;
    }
    QVERIFY(!package->isRunning());
    // A signal or the session's end asks nothing, and the stopped run says nothing either.
    QCOMPARE(m_alerts->count(), ending == QLatin1String("Strg+Q") ? 1 : 0);
    // The copy under way ends at its file; then nothing of the run is left.
    held->store(false);
    QTRY_VERIFY(onDesktop().isEmpty());
    QVERIFY(package->stagingFolder().isEmpty());
    QCOMPARE(entriesOf(readArchive(standard())), QStringList{QStringLiteral("Drucker 500")});
}

QTEST_MAIN(TestEndings)
#include "tst_endings.moc"
