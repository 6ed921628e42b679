/*
 * Puts a stored path through insideOrAlert() before anything else happens, so both public
 * functions go on with the resolved path instead of the stored text. reveal() sends its request
 * over D-Bus without waiting and falls back to the parent folder; open() hands the path to the
 * Workspace and takes its answer as the result.
 */
#include "attachments/attachmentopening.h"

#include "attachments/attachmentpath.h"
#include "platform/alerts.h"
#include "platform/workspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QUrl>

namespace {

constexpr int revealTimeoutMs = 3000;

// The path to act on: the stored one resolved inside the documents folder, or empty after the
// alert that says why nothing happens.
QString insideOrAlert(const QString &path)
{
    const AttachmentPath::Checked checked =
        AttachmentPath::check(path, AttachmentPath::Allow::FilesAndFolders);
    switch (checked.verdict) {
    case AttachmentPath::Verdict::Inside:
        return checked.resolved;
    case AttachmentPath::Verdict::Missing:
        Alerts::current().run("Hinweis!",
                              UiText::verbatim(QStringLiteral("Datei nicht mehr vorhanden\n\n") +
                                               Alerts::quoted(path)));
        break;
    case AttachmentPath::Verdict::Outside:
        Alerts::current().run(
            "Hinweis!",
            UiText::verbatim(QStringLiteral("Die Datei wird nicht geöffnet, sie liegt %1:\n\n%2")
                                 .arg(AttachmentPath::outsideText, Alerts::quoted(path))));
        break;
    }
    return QString();
}

void openFolderOf(const QString &path)
{
    // For /a/b/c this opens /a/b, also when c is itself a folder.
    Workspace::current().openFile(QFileInfo(path).absolutePath());
}

} // namespace

bool AttachmentOpening::reveal(const QString &stored)
{
    // Caught here because check() leaves an empty path at its default verdict, Missing, which
    // would raise the alert.
    if (stored.isEmpty())
        return false;
    const QString path = insideOrAlert(stored);
    if (path.isEmpty())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is nobody to ask, so the fallback runs at once.
    if (!bus.isConnected()) {
        openFolderOf(path);
        return true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id; its signature needs both arguments.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()}
         << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, revealTimeoutMs),
                                                QCoreApplication::instance());
    // The answer comes after reveal() has returned, so the lambda keeps its own copy of the path.
    // A timeout is reported as an error too, so one test covers every kind of failure.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, path] {
        if (watcher->isError())
            openFolderOf(path);
        watcher->deleteLater();
    });
    // True says that the request is on its way, not that a window has appeared.
    return true;
}

bool AttachmentOpening::open(const QString &stored)
{
    if (stored.isEmpty())
        return false;
    const QString path = insideOrAlert(stored);
    if (path.isEmpty())
        return false;
    if (Workspace::current().openFile(path))
        return true;
    const QString name = QFileInfo(path).fileName();
    Alerts::current().run(
        "Fehler!",
        UiText::verbatim(QStringLiteral("Die Datei „%1“ konnte nicht geöffnet werden.").arg(name)));
    return false;
}
