#pragma once

#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "entries/addcontroller.h"
#include "entries/entriesfeature.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/mainwindow.h"
#include "shell/programinstall.h"
#include "shell/shellinstall.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// The whole program, offscreen, as main() starts it, for the tests that drive its windows: a
// fresh home before each test, the start with the disclaimer accepted and the first run's
// migration done, and the end. A test class derives from it beside QObject and keeps its
// members' names.
class ProgramFixture
{
public:
    // What is put beside the main window: every feature, as main() does, or less where a test
    // needs the features left out.
    using Install = std::function<AddController *(MainWindow &, KolvarAppDelegate &, Settings &)>;

    // The shell alone: its entries controller, no feature of the menus and the toolbar.
    static AddController *installShellAlone(MainWindow &window, KolvarAppDelegate &delegate,
                                            Settings &settings)
    {
        auto *entries = new AddController(delegate.controllers(), settings, &window);
        installShell(window, delegate, *entries);
        return entries;
    }
    // The shell with the entries and their windows.
    static AddController *installShellAndEntries(MainWindow &window, KolvarAppDelegate &delegate,
                                                 Settings &settings)
    {
        AddController *entries = installShellAlone(window, delegate, settings);
        installEntriesFeature(window, delegate, *entries);
        return entries;
    }

protected:
    // Empty data and documents folders, the settings in a new file `settingsName`, and alerts
    // answered by the test.
    void resetHome(const QString &settingsName)
    {
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .removeRecursively();
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .removeRecursively();
        const QString file = m_dir.filePath(settingsName);
        // What the last test's windows stored as they closed reaches its file first, then goes.
        Settings::resetShared(m_dir.filePath(QStringLiteral("closing.conf")));
        QFile::remove(file);
        Settings::resetShared(file);
        m_alerts = std::make_unique<ScriptedAlerts>();
    }

    // Starts the program again over what the last start left on disk; the window stays hidden.
    void startProgram(const Install &install = installProgram)
    {
        m_window.reset();
        m_delegate.reset();
        m_delegate = std::make_unique<KolvarAppDelegate>(Settings::shared());
        m_window = std::make_unique<MainWindow>(m_delegate.get());
        m_entries = install(*m_window, *m_delegate, Settings::shared());
        if (!Settings::shared().boolForKey(QStringLiteral("veryFirstAlertDone")))
            m_alerts->answer(0);
        QVERIFY(m_delegate->awakeFromNib(m_window.get()));
        QVERIFY(QTest::qWaitFor(
            [] { return Settings::shared().boolForKey(Migration::doneKey); }, 10000));
        QTest::qWait(200);
    }

    void stopProgram()
    {
        m_window.reset();
        m_delegate.reset();
        m_alerts.reset();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedAlerts> m_alerts;
    std::unique_ptr<KolvarAppDelegate> m_delegate;
    std::unique_ptr<MainWindow> m_window;
    AddController *m_entries = nullptr;
};
