/*
 * Resolves a command line and hands it to the workspace to start. The configured line is looked at
 * before the known programs are searched for, and a failed start ends in the same alert as an
 * empty line.
 */
#include "shell/calculatorlauncher.h"

#include "platform/alerts.h"
#include "platform/settings.h"
#include "platform/workspace.h"
#include "shell/shellsettings.h"

#include <QProcess>
#include <QStandardPaths>

namespace CalculatorLauncher {

QStringList knownCalculators()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
            QStringLiteral("galculator"), QStringLiteral("qalculate-gtk"),
            QStringLiteral("mate-calc")};
}

QStringList command(const Settings &settings)
{
    const QString configured = settings.stringForKey(ShellSettings::calculatorCommand).trimmed();
    // A configured line is not looked up on PATH, so a mistyped program fails in launch() instead
    // of falling back.
    if (!configured.isEmpty())
        return QProcess::splitCommand(configured);
    // List order is preference: with kcalc and galculator installed, kcalc starts.
    for (const QString &program : knownCalculators())
        if (!QStandardPaths::findExecutable(program).isEmpty())
            return {program};
    return {};
}

bool launch(const Settings &settings)
{
    const QStringList line = command(settings);
    if (!line.isEmpty() && Workspace::current().startProgram(line.first(), line.mid(1)))
        return true;
    Alerts::current().run("Fehler!", "Es wurde kein Taschenrechner gefunden.", {},
                          AlertStyle::Critical);
    return false;
}

} // namespace CalculatorLauncher
