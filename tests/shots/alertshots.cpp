// The alerts of the database's safety as the program shows them, for scripts/shots: the program
// is put together as main() does, with real message boxes, and each alert is photographed on
// screen before the button a user would take is clicked. One scene per run, in a fresh home:
//   achtung          another program holds the database: the alert at the start, then the
//                    window that only reads (achtung.png, nur-lesen.png);
//   nicht-gesichert  the data folder goes away: the autosave's warning, the alert of "Sichern",
//                    the window's title and the question on quitting (autosave-warnung.png,
//                    sichern-fehler.png, nicht-gesichert.png, beenden.png);
//   datenordner      the data folder switched to one holding another database: the question
//                    over the "Daten" pane (datenordner.png);
//   sperre           the lock removed and the database written by another program: the alert
//                    of the next autosave, then the window's title (sperre.png, sperre-titel.png);
//   unlesbar         a database that cannot be read: the start's alert, then the window's title
//                    (unlesbar.png, unlesbar-titel.png);
//   quit-question    an entry typed into and not stored when the program is quit: the question
//                    over the entry window (quit-question.png).
// Not a test: a developer looks at the pictures.
#include "app/januarybook.h"
#include "app/database.h"
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "app/storagepaths.h"
#include "entries/addcontroller.h"
#include "entries/entrywindow.h"
#include "model/client.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/localization.h"
#include "platform/messageboxalerts.h"
#include "platform/settings.h"
#include "shell/mainwindow.h"
#include "shell/preferencepanel.h"
#include "shell/programinstall.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLockFile>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>

namespace {

QString shotFolder;

void settle(int ms = 700)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void shoot(const QString &name)
{
    settle();
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = QDir(shotFolder).filePath(name + QStringLiteral(".png"));
    std::printf("%s: %s\n", qPrintable(name), screen.save(path) ? qPrintable(path) : "not saved");
}

// Real message boxes; an alert with a planned picture is shown, photographed and answered with
// the planned button by a click, any other one is answered with its default unseen.
class ShootingAlerts final : public Alerts
{
public:
    struct Plan
    {
        QString picture;
        QString button;
    };
    void plan(const QString &title, const Plan &plan) { m_plans.insert(title, plan); }
    int shown() const { return m_shown; }

protected:
    int present(const ShownAlert &alert) override
    {
        const auto plan = m_plans.constFind(alert.title);
        if (plan == m_plans.cend()) {
            std::printf("answered unseen: %s %s\n", qPrintable(alert.title),
                        qPrintable(alert.text.left(80)));
            return FirstButton;
        }
        ++m_shown;
        QMessageBox *box = MessageBoxAlerts::createMessageBox(alert);
        box->show();
        shoot(plan->picture);
        int answer = NoButton;
        for (QAbstractButton *button : box->buttons()) {
            if (button->text().remove(QLatin1Char('&')) == plan->button) {
                QTest::mouseClick(button, Qt::LeftButton);
                answer = button->property("alertIndex").toInt();
            }
        }
        delete box;
        return answer;
    }

private:
    QMap<QString, Plan> m_plans;
    int m_shown = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kolvar"));
    QApplication::setOrganizationName(QStringLiteral("Kolvar"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Localization::installTranslator();
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: alertshots <folder> "
                             "achtung|nicht-gesichert|datenordner|sperre|unlesbar|quit-question\n");
        return 2;
    }
    shotFolder = args.at(0);
    const QString scene = args.at(1);
    QDir().mkpath(shotFolder);

    ShootingAlerts alerts;
    Alerts::setCurrent(&alerts);
    Settings &settings = Settings::shared();
    const QString nas = QDir(QStandardPaths::writableLocation(QStandardPaths::HomeLocation))
                            .filePath(QStringLiteral("NAS/Buchhaltung"));
    std::unique_ptr<QLockFile> other;
    const QString standardArchive =
        QDir(StoragePaths::defaultDataFolder()).filePath(StoragePaths::databaseFileName);
    // A book saved before, under `company`, into `folder`.
    const auto saveBook = [&settings](const QString &folder, const QString &company) {
        QDir().mkpath(folder);
        Settings home(QDir(folder).filePath(QStringLiteral(".shot.conf")));
        home.setBool(StoragePaths::useCustomLocationKey, true);
        home.setString(StoragePaths::customLocationPathKey, folder);
        home.setBool(StoragePaths::backupFor2015Key, true);
        Database saved(home);
        saved.loadDataFromDisk(); // a program writes over what it has read
        saved.clients()->clear();
        auto client = std::make_shared<Client>();
        client->setValue(QStringLiteral("company"), Value::text(company));
        saved.clients()->append(client);
        saved.setSaveAllowed(true);
        const bool ok = saved.saveDataToDisk().status == Database::SaveStatus::Saved;
        QFile::remove(QDir(folder).filePath(QStringLiteral(".shot.conf")));
        settings.setBool(Migration::doneKey, true);
        return ok;
    };
    if (scene == QLatin1String("datenordner")) {
        if (!saveBook(StoragePaths::defaultDataFolder(), QStringLiteral("Müller Grafik")) ||
            !saveBook(nas, QStringLiteral("Müller Grafik (Büro)")))
            return 1;
        settings.setString(StoragePaths::customLocationPathKey, nas);
    } else if (scene == QLatin1String("sperre")) {
        if (!saveBook(StoragePaths::defaultDataFolder(), QStringLiteral("Müller Grafik")))
            return 1;
    } else if (scene == QLatin1String("unlesbar")) {
        QDir().mkpath(StoragePaths::defaultDataFolder());
        QFile broken(standardArchive);
        if (!broken.open(QIODevice::WriteOnly) || broken.write("bplist00 abgebrochen") <= 0)
            return 1;
        broken.close();
        settings.setBool(Migration::doneKey, true);
        alerts.plan(QStringLiteral("Fehler!"), {QStringLiteral("unlesbar"), QStringLiteral("OK")});
    } else if (scene == QLatin1String("achtung")) {
        // A book saved before, and another program that has it open: alive, on this computer.
        QDir().mkpath(StoragePaths::defaultDataFolder());
        {
            Database saved(settings);
            auto client = std::make_shared<Client>();
            client->setValue(QStringLiteral("company"), Value::text(QStringLiteral("Müller Grafik")));
            saved.clients()->append(client);
            saved.setSaveAllowed(true);
            if (saved.saveDataToDisk().status != Database::SaveStatus::Saved)
                return 1;
        }
        settings.setBool(Migration::doneKey, true);
        other = std::make_unique<QLockFile>(
            QDir(StoragePaths::defaultDataFolder()).filePath(StoragePaths::lockFileName));
        if (!other->tryLock(0))
            return 1;
        alerts.plan(QStringLiteral("Achtung!"), {QStringLiteral("achtung"), QStringLiteral("Nur lesen")});
    } else if (scene == QLatin1String("quit-question")) {
        alerts.plan(QStringLiteral("Achtung!"),
                    {QStringLiteral("quit-question"), QStringLiteral("Nicht beenden")});
    } else if (scene == QLatin1String("nicht-gesichert")) {
        QDir().mkpath(nas);
        settings.setBool(StoragePaths::useCustomLocationKey, true);
        settings.setString(StoragePaths::customLocationPathKey, nas);
    } else {
        std::fprintf(stderr, "unknown scene: %s\n", qPrintable(scene));
        return 2;
    }

    KolvarAppDelegate delegate(settings);
    MainWindow window(&delegate);
    AddController *entries = installProgram(window, delegate, settings);
    if (!delegate.awakeFromNib(&window))
        return 1;
    settle(1500);
    if (!delegate.currentClient())
        delegate.createClient();

    int failures = 0;
    if (scene == QLatin1String("datenordner")) {
        QXPreferencePanel *prefs = window.preferences();
        prefs->changePanes(QXPreferencePanel::Data);
        prefs->show();
        settle();
        alerts.plan(QStringLiteral("Achtung!"),
                    {QStringLiteral("datenordner"), QStringLiteral("Abbrechen")});
        auto *useCustom = prefs->findChild<QCheckBox *>(StoragePaths::useCustomLocationKey);
        if (!useCustom)
            return 1;
        QTest::mouseClick(useCustom, Qt::LeftButton);
        failures += alerts.shown() != 1 || useCustom->isChecked();
    } else if (scene == QLatin1String("sperre")) {
        // Another program on the same folder: the lock removed, the database written anew.
        QFile::remove(QDir(StoragePaths::defaultDataFolder()).filePath(StoragePaths::lockFileName));
        settle(100);
        if (!saveBook(StoragePaths::defaultDataFolder(),
                      QStringLiteral("Müller Grafik (anderes Kolvar)")))
            return 1;
        delegate.currentClient()->setValue(QStringLiteral("company"),
                                           Value::text(QStringLiteral("Müller Grafikdesign")));
        alerts.plan(QStringLiteral("Fehler!"), {QStringLiteral("sperre"), QStringLiteral("OK")});
        delegate.database().autoSave();
        failures += !QTest::qWaitFor([&] { return alerts.shown() == 1; }, 10000);
        shoot(QStringLiteral("sperre-titel"));
    } else if (scene == QLatin1String("unlesbar")) {
        failures += alerts.shown() != 1;
        shoot(QStringLiteral("unlesbar-titel"));
    } else if (scene == QLatin1String("quit-question")) {
        const ThelistPtr period = makeJanuary2026(*delegate.currentClient());
        window.show();
        settle();
        entries->action(QStringLiteral("addItem"))->trigger();
        EntryWindow *entry = entries->entryWindow();
        QTest::keyClicks(entry->titleField(), QStringLiteral("Druckerpapier"));
        QTest::mouseClick(entry->expenseButton(), Qt::LeftButton);
        QTest::keyClicks(entry->sumField(), QStringLiteral("24,90"));
        window.close();
        failures += alerts.shown() != 1 || !window.isVisible() || !entry->isVisible();
    } else if (scene == QLatin1String("achtung")) {
        failures += alerts.shown() != 1;
        shoot(QStringLiteral("nur-lesen"));
    } else {
        delegate.currentClient()->setValue(QStringLiteral("company"),
                                           Value::text(QStringLiteral("Müller Grafik")));
        if (!QDir().rename(nas, nas + QStringLiteral("-weg")))
            return 1;
        delegate.currentClient()->setValue(QStringLiteral("company"),
                                           Value::text(QStringLiteral("Müller Grafikdesign")));
        alerts.plan(QStringLiteral("Warnung!"),
                    {QStringLiteral("autosave-warnung"), QStringLiteral("OK")});
        delegate.database().autoSave();
        failures += !QTest::qWaitFor([&] { return alerts.shown() == 1; }, 10000);
        alerts.plan(QStringLiteral("Fehler!"),
                    {QStringLiteral("sichern-fehler"), QStringLiteral("OK")});
        window.findChild<QAction *>(QStringLiteral("save"))->trigger();
        shoot(QStringLiteral("nicht-gesichert"));
        alerts.plan(QStringLiteral("Fehler!"),
                    {QStringLiteral("beenden"), QStringLiteral("Nicht beenden")});
        window.close();
        failures += alerts.shown() != 3 || !window.isVisible();
        // The folder comes back; the change is kept on quitting.
        QDir().rename(nas + QStringLiteral("-weg"), nas);
    }
    return failures;
}
