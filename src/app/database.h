#pragma once

#include "model/client.h"

#include <QDateTime>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <functional>
#include <memory>

class QIODevice;
class QLockFile;
class Settings;

// The database: the list of clients and its archive on disk. Every save writes the whole tree;
// saves replace the file atomically and report failure in German. A database that could not be
// read is never overwritten: saving then stays off until a confirmed replacing import. A folder
// that is missing or full at a save only makes that save fail; the next one tries again.
//
// Saves write only to the archive that was loaded or written last, to one the user confirmed
// replacing, or where there is none yet: a data folder changed to one holding another database
// never gets ours written over it.
//
// One writer per database: a lock file beside the archive is held from the load (or the first
// save) to the end of the run, and read before every save. A database whose lock another live
// program holds, on this computer or another, is opened read-only; a lock whose program is gone
// is taken over. A lock that stops being ours during the run (removed and the archive written
// by someone else, or replaced by another program's) ends saving for the run; one that was only
// removed, with the archive as we left it, is taken again. So does an archive replaced or
// changed under a lock that stayed ours (a sync tool, a backup copied back by hand): it is
// compared before every save and again right before the new one is renamed over it, and only
// the same bytes with a new date count as ours.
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

    // ReadOnly: another program writes this database (or the user chose to only read it).
    // OtherDatabase: the data folder holds a database that is not ours to replace.
    // LockLost: the lock beside the database is no longer this program's.
    enum class SaveStatus {
        Saved,
        NotAllowed,
        FolderMissing,
        Failed,
        Busy,
        Started,
        ReadOnly,
        OtherDatabase,
        LockLost
    };
    // What a save or the load left on disk: a later difference means someone else wrote.
    struct ArchiveStamp
    {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        quint64 device = 0;
        quint64 inode = 0;

        bool operator==(const ArchiveStamp &) const = default;
        static ArchiveStamp of(const QString &path);
    };
    struct SaveResult
    {
        SaveStatus status = SaveStatus::NotAllowed;
        QString error;  // the reason in German, for an alert
        QString folder; // the data folder the save meant to write into
        ArchiveStamp written; // the archive as this save left it
        QByteArray writtenDigest; // digest of the bytes this save wrote
        bool replaced = false; // our archive was replaced by another while this save wrote
    };
    // What a save expects to replace, checked again right before its rename, on the thread that
    // renames: another archive found there then is left in place.
    struct ReplaceCheck
    {
        bool own = false;   // the archive loaded or written last
        ArchiveStamp found; // the file as the save found it (none: nothing there)
        QByteArray digest;  // the bytes of ours as last read or written
    };

    // Who holds the lock of the database.
    struct LockHolder
    {
        bool known = false; // false: the lock file could not be read (an unknown writer)
        QString user;
        QString host;
        QString application;
        qint64 pid = 0;
        QDateTime since;
        QString lockPath;
    };
    enum class LockStatus { Locked, HeldByOther, NoFolder, Failed };
    struct LockResult
    {
        LockStatus status = LockStatus::NoFolder;
        LockHolder holder;
        QString error;
    };
    // Writes the archive to a device; the test hook of a full disk replaces it.
    using ArchiveWriter = std::function<bool(const QList<ClientPtr> &, QIODevice *)>;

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
    // The load found the archive but could not read it (not a missing folder).
    bool isUnreadable() const { return m_loadBlocked && !m_unreadablePath.isEmpty(); }
    // A replacing import while the database could not be read: keeps a byte copy
    // "Kolvar_unlesbar_<Zeit>.kvdb4" of the unreadable file beside it, then allows saving again.
    // Returns the German reason when the copy failed (saving then stays off).
    QString keepUnreadableAndAllowSaving();

    // The archive this database may replace: the one it loaded or wrote last (its folder in
    // canonical form). Empty before the load.
    QString ownArchive() const { return m_ownArchive; }
    // Whether a save to `archivePath` would replace a database that is not ours: a file is there
    // and it is neither the archive loaded or written last nor a confirmed one.
    bool isOtherArchive(const QString &archivePath) const;
    // The user chose to replace the archive at `archivePath` by this database.
    void confirmArchive(const QString &archivePath);
    // Gives up the lock beside the archive (another data folder is opened next).
    void releaseLock();
    // The lock stopped being ours during the run: nothing is saved any more.
    bool hasLostLock() const { return m_lockGone; }
    // A byte copy of `source` into `folder`, named "<prefix>_<Zeit>.kvdb4" (a free name);
    // written under a temporary name and renamed, so a killed copy leaves no half file. Returns
    // the copy's path, or empty with the German reason in `error`.
    static QString copyArchive(const QString &source, const QString &folder, const QString &prefix,
                               QString *error);

    // Takes the lock beside the archive at the current path. HeldByOther names the holder; the
    // caller then opens the database read-only or ends.
    LockResult lockDatabase();
    // Nothing is written for the rest of the run; `reason` says why, in German.
    void setReadOnly(const QString &reason);
    bool isReadOnly() const { return m_readOnly; }
    QString readOnlyReason() const { return m_readOnlyReason; }
    // The German description of a lock holder, for alerts.
    static QString describeHolder(const LockHolder &holder);

    // The last save failed, or saving is off for the run and the clients differ from what was
    // loaded (or, after the lock was lost, from what was last read or written): quitting now
    // would lose changes.
    bool hasUnsavedChanges() const;
    // A save failed and none has succeeded since (the window title's mark).
    bool isUnsaved() const { return m_unsaved; }
    // " – nur lesen", " – nicht gesichert" or nothing: the mark behind the window title.
    QString titleMark() const;
    // Replaces the archive writer (tests: a disk that fills up).
    void setArchiveWriter(ArchiveWriter writer) { m_writer = std::move(writer); }

    // Reads the archive (not the migration of older databases, which the caller runs instead).
    // Run again for another data folder, it starts afresh: what was blocked or unsaved about the
    // previous database no longer holds (the caller has saved or given it up).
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
    // Called on every allowed save right before the tree is captured for the archive: puts aside
    // what a window holds but the user has not stored, and returns what puts it back once the
    // tree is captured (empty for nothing). Saves write what was stored, never a window's draft.
    std::function<std::function<void()>()> setAsideUnstored;

Q_SIGNALS:
    // clients() is another list object now (a load, a replacing import).
    void clientsReplaced();
    // The data folder does not exist (the "Warnung!" alert of the path computation).
    void folderMissing();
    // An autosave failed; emitted once per run of failures, until a save succeeds again. The
    // synchronous saves leave the report to their caller.
    void saveFailed(const Database::SaveResult &result);
    // isUnsaved() or isReadOnly() changed.
    void saveStateChanged();
    void saveFinished(const Database::SaveResult &result);

private:
    // Every save request counts, allowed or not.
    void raiseSaveCounter();
    // Shared first steps of both kinds of save; returns the archive path or an empty text, and
    // in `check` what the save then expects to replace.
    QString prepareSave(SaveResult &result, ReplaceCheck &check);
    // `byCaller`: the caller reports a failure itself (an explicit save).
    void finishSave(const SaveResult &result, bool byCaller);
    // The lock is held for `archivePath` and still ours; taken anew for another folder, or when
    // its file went away while the archive stayed as we left it.
    bool ensureLock(const QString &archivePath, SaveResult &result);
    // Whether the lock file names this program as written at locking.
    bool lockIsOurs() const;
    // Whether the archive is still the one loaded or written last: the same stamp, or the same
    // bytes under a new stamp (touched, or a share mounted anew).
    bool archiveUnchanged(const QString &archivePath);
    // Before a save over the archive loaded or written last: false, with saving ended for the
    // run, when someone else has replaced or changed it.
    bool archiveIsAsLeft(const QString &archivePath, SaveResult &result);
    // Lets the lock object go; its file is removed only while it still names us.
    void dropLock();
    // The lock is no longer ours: saving ends for the run.
    void loseLock(SaveResult &result);
    // Saving ends for the run with `reason`, said once as the lost lock is.
    void endSaving(const QString &reason, SaveResult &result);
    void setUnsaved(bool unsaved);
    // Of the clients as this program encodes them.
    QByteArray digest() const;
    // Of the clients as last read or written, in the same encoding (made on first need).
    QByteArray storedDigest() const;

    Settings &m_settings;
    RecordList<Client> m_clients;
    bool m_saveAllowed = false;
    bool m_loadBlocked = false;
    bool m_failureReported = false;
    bool m_unsaved = false;
    bool m_readOnly = false;
    bool m_lockLost = false; // the lock was lost during this run and not yet reported
    bool m_lockGone = false; // the lock stopped being ours: no saves for the rest of the run
    QString m_lockGoneReason;
    qint64 m_lockPid = 0; // what the lock file said right after we took it
    QString m_lockHost;
    QString m_lockApplication;
    QString m_ownArchive;       // loaded or written last (canonical folder)
    QString m_confirmedArchive; // the user chose to replace it
    QString m_unreadablePath;   // the archive the load could not read
    ArchiveStamp m_stamp;       // the archive as loaded or written last
    QByteArray m_writtenDigest; // digest of its bytes, as they lie on disk
    // The clients as last read, until a save writes: what they were is encoded only when a
    // quit asks whether anything would be lost (a file of another program or version encodes
    // them differently).
    std::shared_ptr<const RecordTreeSnapshot> m_asRead;
    mutable QByteArray m_storedDigest; // of the clients as last read or written
    QString m_readOnlyReason;
    std::unique_ptr<QLockFile> m_lock;
    QString m_lockPath;
    ArchiveWriter m_writer;
    int m_replacing = 0;
    QFuture<SaveResult> m_pending;
    QFutureWatcher<SaveResult> m_pendingWatcher;
    quint64 m_ticket = 0;        // autosaves started
    quint64 m_handledTicket = 0; // autosaves whose outcome was reported
};

Q_DECLARE_METATYPE(Database::SaveResult)
