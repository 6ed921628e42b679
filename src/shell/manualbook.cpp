/*
 * Finds the shipped manual and the help folder relative to the running program, and shows a hint
 * about the manual until a settings flag marks it as shown. Both lookups go through one search,
 * which returns an empty string when nothing is found.
 */
#include "shell/manualbook.h"

#include "platform/alerts.h"
#include "platform/settings.h"
#include "shell/shellsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ManualBook {

namespace {

// Beside the built program (build tree) or in the installed share folder.
QString findShared(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QStringList candidates = {dir + QStringLiteral("/../share/kolvar/") + name,
                                    dir + QStringLiteral("/") + name};
    // The first readable match wins, so a copy in the share folder hides one beside the program.
    // Folders pass this test too, which helpFolder() needs.
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.exists() && info.isReadable())
            return info.canonicalFilePath();
    }
    return QString();
}

} // namespace

void showHintOnce(Settings &settings)
{
    if (settings.boolForKey(ShellSettings::isIbookAlertShown))
        return;
    Alerts::current().run(
        "Handbuch Hinweis",
        "Das Kolvar Handbuch hat vier Kapitel: Erste Schritte, Posten erfassen, Einstellungen "
        "sowie Daten, Backups und Archive. Dieselben Seiten findest du auch im Hilfefenster "
        "unter „Hilfe“.",
        {}, AlertStyle::Informational);
    settings.setBool(ShellSettings::isIbookAlertShown, true);
}

QString pdfPath()
{
    return findShared(pdfName);
}

QString helpFolder()
{
    return findShared(QStringLiteral("help"));
}

} // namespace ManualBook
