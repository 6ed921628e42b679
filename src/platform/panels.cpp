/*
 * Turns a request for a file, folder or print dialog into a call of the installed panel service
 * and checks or completes the answer. open() and save() copy the request into a ShownPanel, pass
 * it to the virtual present() and work on the paths that come back; chooseFolder() is open()
 * limited to folders. open() may ask repeatedly, save() asks once. The installed service is a
 * single atomic pointer, and while it is null current() hands out a fallback that logs and
 * cancels.
 */
#include "platform/panels.h"

#include "platform/alerts.h"

#include <QAtomicPointer>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPanels, "kolvar.panels")

namespace {

class UnattendedPanels final : public Panels
{
protected:
    QStringList present(const ShownPanel &panel) override
    {
        qCWarning(lcPanels) << "no panel service installed; cancelled:" << panel.title;
        return {};
    }
};

QAtomicPointer<Panels> installed;

} // namespace

Panels::~Panels()
{
    // Clears the pointer only if it still names this service, so destroying one that was already
    // replaced leaves its successor installed.
    installed.testAndSetOrdered(this, nullptr);
}

Panels &Panels::current()
{
    if (Panels *panels = installed.loadAcquire())
        return *panels;
    // Never stored in `installed`, so setCurrent() returns nullptr, not this object, when no
    // service was installed before.
    static UnattendedPanels unattended;
    return unattended;
}

Panels *Panels::setCurrent(Panels *panels)
{
    return installed.fetchAndStoreOrdered(panels);
}

bool Panels::print(QPagedPaintDevice &printer, const UiText &title)
{
    return presentPrint(printer, title.shown());
}

bool Panels::presentPrint(QPagedPaintDevice &, const QString &title)
{
    qCWarning(lcPanels) << "no print dialog; cancelled:" << title;
    return false;
}

QString Panels::withExtension(const QString &path, const QString &extension)
{
    // An empty path stays empty instead of becoming a bare ".csv".
    if (path.isEmpty() || extension.isEmpty())
        return path;
    const QString suffix = QLatin1Char('.') + extension;
    // "Liste.CSV" is kept for "csv", but a different ending is not replaced: "Liste.txt" becomes
    // "Liste.txt.csv".
    if (path.endsWith(suffix, Qt::CaseInsensitive))
        return path;
    // "Name." becomes "Name.csv", not "Name..csv".
    return path.endsWith(QLatin1Char('.')) ? path + extension : path + suffix;
}

bool Panels::hasAllowedExtension(const QString &path, const QStringList &extensions)
{
    if (extensions.isEmpty())
        return true;
    // suffix() gives only what follows the last dot: "a.tar.gz" yields "gz", so an entry "tar.gz"
    // would never match.
    const QString suffix = QFileInfo(path).suffix();
    for (const QString &extension : extensions) {
        if (suffix.compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList Panels::open(const OpenPanel &panel)
{
    ShownPanel shown;
    shown.kind = ShownPanel::Open;
    shown.title = panel.title.shown();
    shown.allowedExtensions = panel.allowedExtensions;
    shown.allowsMultipleSelection = panel.allowsMultipleSelection;
    shown.canChooseFiles = panel.canChooseFiles;
    shown.canChooseDirectories = panel.canChooseDirectories;
    shown.canCreateDirectories = panel.canCreateDirectories;
    shown.directory = panel.directory;

    for (;;) {
        QStringList chosen;
        // Remembers the first refused file for the alert. A refused folder is only logged, so an
        // answer of nothing but refused folders ends like a cancel. One accepted path is enough to
        // return, whatever else was refused.
        QString refused;
        const QStringList answer = present(shown);
        for (const QString &path : answer) {
            if (path.isEmpty())
                continue;
            const bool isFolder = QFileInfo(path).isDir();
            const bool allowed =
                isFolder ? panel.canChooseDirectories
                         : panel.canChooseFiles &&
                               hasAllowedExtension(path, panel.allowedExtensions);
            if (!allowed) {
                qCInfo(lcPanels) << "not a choice this panel allows:" << path;
                if (refused.isEmpty() && !isFolder)
                    refused = path;
                continue;
            }
            chosen.append(path);
            // With single selection the first accepted path wins and later ones are not examined.
            if (!panel.allowsMultipleSelection)
                break;
        }
        // A file of another kind, typed or chosen with "Alle Dateien", is not dropped without a
        // word: the user is told what the panel takes and chooses again.
        if (!chosen.isEmpty() || refused.isEmpty() || panel.allowedExtensions.isEmpty())
            return chosen;
        // Reached only when no path was accepted, a file was refused and the panel has a list of
        // endings. For "csv" and "txt" the joined text is „.csv“, „.txt“ and the plural message is
        // chosen.
        QStringList endings;
        for (const QString &extension : panel.allowedExtensions)
            endings << QStringLiteral("„.%1“").arg(extension);
        const UiText text =
            endings.size() == 1
                ? UiText("Die Datei „%1“ kann hier nicht geöffnet werden. Bitte wähle eine Datei "
                         "mit der Endung %2.")
                : UiText("Die Datei „%1“ kann hier nicht geöffnet werden. Bitte wähle eine Datei "
                         "mit einer der Endungen %2.");
        // Both values go into one arg() call, so a "%2" inside the file name is not mistaken for
        // the second placeholder.
        Alerts::current().run(UiText("Fehler!"),
                              UiText::verbatim(text.shown().arg(
                                  Alerts::quoted(QFileInfo(refused).fileName()),
                                  endings.join(QStringLiteral(", ")))));
        // The next round starts in the refused file's folder; the other settings of `shown` stay
        // as they were.
        shown.directory = QFileInfo(refused).absolutePath();
    }
}

QString Panels::save(const SavePanel &panel)
{
    ShownPanel shown;
    shown.kind = ShownPanel::Save;
    shown.title = panel.title.shown();
    // With an empty extension the list stays empty too, and withExtension() returns the chosen
    // path unchanged.
    if (!panel.allowedExtension.isEmpty())
        shown.allowedExtensions = QStringList{panel.allowedExtension};
    // A proposed name is built from the user's texts ("Müller/Schmidt GbR"); a "/" in it would
    // turn the name into a path into a folder that does not exist.
    shown.proposedName = panel.proposedName;
    shown.proposedName.replace(QLatin1Char('/'), QLatin1Char('-'));
    shown.canCreateDirectories = panel.canCreateDirectories;
    shown.directory = panel.directory;

    const QStringList answer = present(shown);
    if (answer.isEmpty() || answer.first().isEmpty())
        return QString();
    return withExtension(answer.first(), panel.allowedExtension);
}

QString Panels::chooseFolder(const UiText &title, const QString &directory)
{
    OpenPanel panel;
    panel.title = title;
    // open() then accepts folders only. As allowedExtensions stays empty, a file in the answer
    // leads to an empty result, not to the alert and another round.
    panel.canChooseFiles = false;
    panel.canChooseDirectories = true;
    panel.canCreateDirectories = true;
    panel.directory = directory;
    const QStringList chosen = open(panel);
    return chosen.isEmpty() ? QString() : chosen.first();
}
