#include "app/database.h"

#include "app/databasearchive.h"
#include "app/storagepaths.h"
#include "model/model.h"
#include "platform/settings.h"
#include "platform/fileerrors.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcStorage, "kolvar.storage")

namespace {

// Encodes and writes the archive; runs on the main thread or on a worker with a snapshot.
Database::SaveResult writeArchive(const QList<ClientPtr> &clients, const QString &path)
{
    Database::SaveResult result;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !DatabaseArchive::write(clients, &file) ||
        !file.commit()) {
        result.status = Database::SaveStatus::Failed;
        result.error = FileErrors::reason(file);
        return result;
    }
    result.status = Database::SaveStatus::Saved;
    return result;
}

} // namespace

Database::Database(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clients(makeList<Client>())
{
    qRegisterMetaType<Database::SaveResult>();
    // A watcher reports a future that finished before it was attached as well.
    connect(&m_pendingWatcher, &QFutureWatcherBase::finished, this, [this] {
        if (m_handledTicket == m_ticket)
            return; // already reported by waitForPendingSave()
        m_handledTicket = m_ticket;
        finishSave(m_pending.result());
    });
}

Database::~Database()
{
    waitForPendingSave();
}

void Database::setClients(const RecordList<Client> &clients)
{
    if (clients == m_clients)
        return;
    m_clients = clients ? makeList<Client>(*clients) : makeList<Client>();
    Q_EMIT clientsReplaced();
}

void Database::setSaveAllowed(bool allowed)
{
    m_saveAllowed = allowed && !m_loadBlocked;
    m_settings.setBool(saveAllowedKey, m_saveAllowed);
}

Database::LoadResult Database::loadDataFromDisk()
{
    LoadResult result;
    const StoragePaths::DataPath path = StoragePaths::pathForDataFile(m_settings);
    result.path = path.archivePath;
    if (!path.folderExists) {
        // Nothing can be read; a folder that turns up later must not get an empty list written
        // over the database it holds.
        m_loadBlocked = true;
        setSaveAllowed(false);
        setClients(makeList<Client>());
        result.status = LoadStatus::FolderMissing;
        Q_EMIT folderMissing();
        return result;
    }
    QFile file(path.archivePath);
    if (!file.exists()) {
        setClients(makeList<Client>());
        result.status = LoadStatus::NoFile;
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadBlocked = true;
        setSaveAllowed(false);
        result.status = LoadStatus::Unreadable;
        result.error = FileErrors::reason(file);
        return result;
    }
    // The archive is decoded straight from the mapped file; decoded values own their data.
    const qint64 size = file.size();
    uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    const QByteArray data =
        mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(size))
               : file.readAll();
    const DatabaseArchive::Decoded decoded = DatabaseArchive::decode(data);
    if (!decoded.ok()) {
        m_loadBlocked = true;
        setSaveAllowed(false);
        result.status = LoadStatus::Unreadable;
        result.error = decoded.error;
        qCWarning(lcStorage) << "database not loaded:" << path.archivePath << decoded.error;
        return result;
    }
    setClients(makeList<Client>(decoded.value));
    result.status = LoadStatus::Loaded;
    return result;
}

void Database::raiseSaveCounter()
{
    // A 32-bit count, as the settings have always held it.
    m_settings.setInteger(saveCounterKey,
                          qint64(qint32(m_settings.integerForKey(saveCounterKey) + 1)));
}

QString Database::prepareSave(SaveResult &result)
{
    raiseSaveCounter();
    if (!m_saveAllowed || m_loadBlocked) {
        result.status = SaveStatus::NotAllowed;
        return QString();
    }
    if (m_replacing > 0) {
        result.status = SaveStatus::Busy;
        return QString();
    }
    if (storeSelection)
        storeSelection();
    const StoragePaths::DataPath path = StoragePaths::pathForDataFile(m_settings);
    if (!path.folderExists) {
        setSaveAllowed(false);
        result.status = SaveStatus::FolderMissing;
        Q_EMIT folderMissing();
        return QString();
    }
    return path.archivePath;
}

Database::SaveResult Database::saveDataToDisk()
{
    waitForPendingSave();
    SaveResult result;
    const QString path = prepareSave(result);
    if (path.isEmpty())
        return result;
    result = writeArchive(*m_clients, path);
    finishSave(result);
    return result;
}

Database::SaveResult Database::autoSave()
{
    SaveResult result;
    if (isSaving()) {
        // Timers keep running under modal dialogs; a save still writing is not entered again.
        raiseSaveCounter();
        result.status = SaveStatus::Busy;
        return result;
    }
    const QString path = prepareSave(result);
    if (path.isEmpty())
        return result;
    // Capturing the tree takes two reference counts per record here; the worker makes its own
    // records from it and never reads records the main thread may change.
    std::vector<RecordTreeSnapshot> snapshot;
    snapshot.reserve(size_t(m_clients->size()));
    for (const ClientPtr &client : *m_clients)
        snapshot.emplace_back(client);
    ++m_ticket;
    m_pending = QtConcurrent::run(
        [snapshot = std::move(snapshot), path] {
            QList<ClientPtr> clients;
            clients.reserve(qsizetype(snapshot.size()));
            for (const RecordTreeSnapshot &client : snapshot)
                clients.append(std::static_pointer_cast<Client>(client.build()));
            return writeArchive(clients, path);
        });
    m_pendingWatcher.setFuture(m_pending);
    result.status = SaveStatus::Started;
    return result;
}

bool Database::isSaving() const
{
    return m_handledTicket != m_ticket;
}

void Database::waitForPendingSave()
{
    if (!isSaving())
        return;
    m_pending.waitForFinished();
    m_handledTicket = m_ticket;
    finishSave(m_pending.result());
}

void Database::finishSave(const SaveResult &result)
{
    if (result.status == SaveStatus::Saved) {
        m_failureReported = false;
    } else if (result.status == SaveStatus::Failed) {
        qCWarning(lcStorage) << "database not saved:" << result.error;
        if (!m_failureReported) {
            m_failureReported = true;
            Q_EMIT saveFailed(result.error);
        }
    }
    Q_EMIT saveFinished(result);
}

void Database::beginReplacing()
{
    waitForPendingSave();
    ++m_replacing;
}

void Database::endReplacing()
{
    if (m_replacing > 0)
        --m_replacing;
}
