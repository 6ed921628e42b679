/*
 * Queues the paths that arrive and decides on them one at a time from the event loop, once
 * setReady() was called. openFile() refuses a path or records it in the settings and passes it to
 * handOff(), at once or after a delay. The settings are shared with the importers, which read the
 * path from there.
 */
#include "app/fileopendispatcher.h"

#include "app/database.h"
#include "app/importerregistry.h"
#include "app/migration.h"
#include "platform/alerts.h"
#include "platform/settings.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcFileOpen, "kolvar.desktop")

namespace {

const char *const kRefusedText =
    "Um die Sicherheit deiner Kolvar-Datenbank zu gewährleisten - benutze bitte das \"Datei "
    "Menü\" und dort den Menüpunkt \"Kolvar Daten\" um Abrechnungen, Konten, Jahre oder ganze "
    "Datenbanken zu importieren oder exportieren. Um Posten zu importieren bitte den Menüpunkt "
    "\"Posten importieren …\" verwenden.";

} // namespace

FileOpenDispatcher::FileOpenDispatcher(Settings &settings, ImporterRegistry &importers,
                                       QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_importers(importers)
{}

FileOpenDispatcher::~FileOpenDispatcher() = default;

void FileOpenDispatcher::requestOpen(const QString &path)
{
    if (path.isEmpty())
        return;
    // Duplicates are kept, so a path that arrives twice is opened twice.
    m_pending.append(path);
    if (m_ready)
        scheduleDrain();
}

void FileOpenDispatcher::requestOpen(const QStringList &paths)
{
    for (const QString &path : paths)
        requestOpen(path);
}

void FileOpenDispatcher::setReady()
{
    if (m_ready)
        return;
    m_ready = true;
    if (!m_pending.isEmpty())
        scheduleDrain();
}

void FileOpenDispatcher::scheduleDrain()
{
    // One timer or one running loop is enough for the whole queue. Three paths arriving together
    // start one timer, and its drain() takes all three.
    if (m_drainScheduled || m_draining)
        return;
    m_drainScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before drain(), so that a path arriving after the loop has ended can start a new
        // timer.
        m_drainScheduled = false;
        drain();
    });
}

void FileOpenDispatcher::drain()
{
    // An alert runs an event loop of its own, in which further files may arrive; they join the
    // queue and this loop takes them in turn instead of deciding on them inside the alert.
    m_draining = true;
    while (!m_pending.isEmpty()) {
        // The path leaves the queue before it is opened, so pendingCount() no longer counts it
        // while its alert is showing.
        const QString path = m_pending.takeFirst();
        openFile(path);
    }
    m_draining = false;
}

bool FileOpenDispatcher::openFile(const QString &path)
{
    Importer *importer = m_importers.importerFor(path);
    if (!importer) {
        // The settings are reset so that a path accepted earlier is not left for
        // sendKolProNotification() to pick up.
        m_settings.setBool(kolProActionKey, false);
        m_settings.setString(importFilePathKey, QString(QLatin1String("")));
        qCInfo(lcFileOpen) << "refused" << path;
        Alerts::current().run("Hinweis!", kRefusedText, {"OK"});
        Q_EMIT fileOpened(path, false);
        return false;
    }

    if (!m_settings.boolForKey(Migration::setupDoneKey)) {
        qCInfo(lcFileOpen) << "import before the set-up refused" << path;
        Alerts::current().run("Fehler!",
                              UiText(QStringLiteral("Der %1 Import steht erst zur Verfügung, "
                                                    "nachdem du Kolvar eingerichtet hast.")
                                         .arg(importer->programName())),
                              {"OK"});
        Q_EMIT fileOpened(path, false);
        return false;
    }

    // Written before the signal, so a receiver of fileOpened() already finds the accepted path in
    // the settings.
    m_settings.setBool(kolProActionKey, true);
    m_settings.setString(importFilePathKey, path);
    Q_EMIT fileOpened(path, true);

    if (m_settings.boolForKey(Migration::multipleAccountsKey)) {
        // With saving off the import is only logged, yet the result stays true: accepted means an
        // importer takes the file, not that its import has started.
        if (m_settings.boolForKey(Database::saveAllowedKey))
            handOff(path);
        else
            qCInfo(lcFileOpen) << "saving is off: no import of" << path;
    } else {
        // The import sheet needs the main window settled; the path goes along so that a file
        // opened in the meantime does not change what this one imports.
        QTimer::singleShot(m_handOffDelay, this, [this, path] { handOff(path); });
    }
    return true;
}

// If A and then B are accepted within the delay, the setting names B when A's timer fires. Writing
// the path again makes A's import read A. The importer is looked up afresh, and without one
// nothing is started.
void FileOpenDispatcher::handOff(const QString &path)
{
    // The imports read the file named by importFilePath.
    m_settings.setString(importFilePathKey, path);
    if (Importer *importer = m_importers.importerFor(path))
        importer->importFile(path);
}

void FileOpenDispatcher::sendKolProNotification()
{
    handOff(m_settings.stringForKey(importFilePathKey));
}
