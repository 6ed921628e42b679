#include "attachments/attachmentopening.h"

#include "platform/alerts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

constexpr int revealTimeoutMs = 3000;

bool existsOrAlert(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    Alerts::current().run(
        "Hinweis!", UiText::verbatim(QStringLiteral("Datei nicht mehr vorhanden\n\n") + path));
    return false;
}

void openFolderOf(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

bool AttachmentOpening::reveal(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (!existsOrAlert(path))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(path);
        return true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()}
         << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, revealTimeoutMs),
                                                QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, path] {
        if (watcher->isError())
            openFolderOf(path);
        watcher->deleteLater();
    });
    return true;
}

bool AttachmentOpening::open(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (!existsOrAlert(path))
        return false;
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    const QString name = QFileInfo(path).fileName();
    Alerts::current().run(
        "Fehler!",
        UiText::verbatim(QStringLiteral("Die Datei „%1“ konnte nicht geöffnet werden.").arg(name)));
    return false;
}
