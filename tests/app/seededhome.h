#pragma once

#include "app/januarybook.h"
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/mainwindow.h"
#include "shell/programinstall.h"
#include "shell/shellsettings.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

// The first start of the program in `home`, done in this process as a user does it (disclaimer
// agreed, a client with one period "Januar" 2026, the first steps behind), its settings in
// `confPath`. `then` shapes the book and the settings before the program ends; the settings are
// left open for the caller. Failures are QVERIFY's: check QTest::currentTestFailed() after it.
inline void
seedFirstStart(const QString &home, const QString &confPath,
               const std::function<void(KolvarAppDelegate &, const ThelistPtr &, Settings &)> &then)
{
    const QString run = home + QStringLiteral("/.run");
    QVERIFY(QDir().mkpath(run));
    QVERIFY(QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    Settings::resetShared(confPath);
    ScriptedAlerts alerts;
    KolvarAppDelegate delegate(Settings::shared());
    MainWindow window(&delegate);
    installProgram(window, delegate, Settings::shared());
    alerts.answer(0); // the disclaimer
    QVERIFY(delegate.awakeFromNib(&window));
    QVERIFY(
        QTest::qWaitFor([] { return Settings::shared().boolForKey(Migration::doneKey); }, 10000));
    if (!delegate.currentClient())
        delegate.createClient();
    const ThelistPtr period = makeJanuary2026(*delegate.currentClient());
    Settings &settings = Settings::shared();
    settings.setBool(Migration::setupDoneKey, true);
    settings.setBool(ShellSettings::isWelcomeerShown, true);
    settings.setBool(ShellSettings::alwaysShowFirstStepsMenu, true);
    then(delegate, period, settings);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(delegate.applicationShouldTerminate());
}
