/*
 * Wraps the application's alerts and file panels in short calls that commands use to report
 * errors, stop without a selection or ask for a path.
 */
#include "app/commandsupport.h"

#include "platform/alerts.h"
#include "platform/panels.h"

namespace CommandSupport {

void showError(const QString &text)
{
    Alerts::current().run("Fehler!", UiText(text),
                          {"OK"});
}

// True means the hint was shown and the caller must return; a record that is present gives false
// without any alert.
bool refuseWithoutSelection(const RecordPtr &record, const char *text)
{
    if (record)
        return false;
    Alerts::current().run("Hinweis!", text, {"OK"});
    return true;
}

QString savePath(const char *title, const QString &extension, const QString &proposedName)
{
    SavePanel panel;
    panel.title = title;
    panel.allowedExtension = extension;
    panel.proposedName = proposedName;
    panel.canCreateDirectories = true;
    return Panels::current().save(panel);
}

QString openPath(const char *title, const QString &extension)
{
    OpenPanel panel;
    panel.title = title;
    panel.allowedExtensions = {extension};
    const QStringList paths = Panels::current().open(panel);
    // An empty list has no first element, so it becomes an empty string; of several paths only the
    // first counts.
    return paths.isEmpty() ? QString() : paths.first();
}

} // namespace CommandSupport
