#pragma once

#include "model/client.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <functional>

class Settings;

// The database: the list of clients and its archive on disk. Every save writes the whole tree;
// saves replace the file atomically and report failure. A database that could not be read is
// never overwritten: saving then stays off for the rest of the run.
class Database : public QObject
{
    Q_OBJECT

public:
    static inline const QString saveAllowedKey = QStringLiteral("isSaveAllowed");
    static inline const QString saveCounterKey = QStringLiteral("backupAlertInt");

    enum class LoadStatus { Loaded, NoFile, FolderMissing, Unreadable };
    struct LoadResult
    {
        LoadStatus status = LoadStatus::NoFile;
        QString path;
        QString error;
    };

    enum class SaveStatus { Saved, NotAllowed, FolderMissing, Failed, Busy, Started };
    struct SaveResult
    {
        SaveStatus status = SaveStatus::NotAllowed;
        QString error;
    };

    explicit Database(Settings &settings, QObject *parent = nullptr);
    ~Database() override;

    // The live list of clients (the content of the client list controller).
    const RecordList<Client> &clients() const { return m_clients; }
    // Stores a new list holding the same clients (and says so through clientsReplaced()); the
    // list already held is kept as it is.
    void setClients(const RecordList<Client> &clients);

    bool isSaveAllowed() const { return m_saveAllowed; }
    // Saving stays off after a load that could not read the database, whatever is asked.
    void setSaveAllowed(bool allowed);
    bool isLoadBlocked() const { return m_loadBlocked; }

    // Reads the archive (not the migration of older databases, which the caller runs instead).
    LoadResult loadDataFromDisk();

    // A save request: raises the save counter, then, when saving is allowed, stores the
    // selection (through the hook) and writes the archive. Synchronous: waits for an autosave
    // in progress first.
    SaveResult saveDataToDisk();
    // The same, but the archive is encoded and written on a worker from a snapshot taken here;
    // the outcome arrives through saveFinished(). An autosave during a save in progress, or
    // while the database is being replaced, does nothing but raise the counter.
    SaveResult autoSave();
    bool isSaving() const;
    void waitForPendingSave();

    // Replacing imports bracket their work with these; saves wait meanwhile.
    void beginReplacing();
    void endReplacing();

    // Called on every allowed save, before the archive is written: stores the selection indexes.
    std::function<void()> storeSelection;

Q_SIGNALS:
    // clients() is another list object now (a load, a replacing import).
    void clientsReplaced();
    // The data folder does not exist (the "Warnung!" alert of the path computation).
    void folderMissing();
    // A save failed; emitted once per run of failures, until a save succeeds again.
    void saveFailed(const QString &message);
    void saveFinished(const Database::SaveResult &result);

private:
    // Every save request counts, allowed or not.
    void raiseSaveCounter();
    // Shared first steps of both kinds of save; returns the archive path or an empty text.
    QString prepareSave(SaveResult &result);
    void finishSave(const SaveResult &result);

    Settings &m_settings;
    RecordList<Client> m_clients;
    bool m_saveAllowed = false;
    bool m_loadBlocked = false;
    bool m_failureReported = false;
    int m_replacing = 0;
    QFuture<SaveResult> m_pending;
    QFutureWatcher<SaveResult> m_pendingWatcher;
    quint64 m_ticket = 0;        // autosaves started
    quint64 m_handledTicket = 0; // autosaves whose outcome was reported
};

Q_DECLARE_METATYPE(Database::SaveResult)
