#include "app/database.h"

#include "app/databasearchive.h"
#include "app/leftovers.h"
#include "app/storagepaths.h"
#include "model/model.h"
#include "platform/fileerrors.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

Q_LOGGING_CATEGORY(lcStorage, "kolvar.storage")

namespace {

// XXH3 (128 bits) tells whether an archive is still the one last read or written: made from the
// bytes at hand as they are read or written, it costs no second pass over a large file.
QByteArray digestOf(XXH128_hash_t hash)
{
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    return QByteArray(reinterpret_cast<const char *>(canonical.digest), sizeof canonical.digest);
}

QByteArray digestOf(QByteArrayView bytes)
{
    return digestOf(XXH3_128bits(bytes.data(), size_t(bytes.size())));
}

class Digest
{
public:
    Digest()
        : m_state(XXH3_createState())
    {
        XXH3_128bits_reset(m_state);
    }
    ~Digest() { XXH3_freeState(m_state); }
    Digest(const Digest &) = delete;
    Digest &operator=(const Digest &) = delete;

    void add(const char *data, qint64 size) { XXH3_128bits_update(m_state, data, size_t(size)); }
    QByteArray result() const { return digestOf(XXH3_128bits_digest(m_state)); }

private:
    XXH3_state_t *m_state;
};

// The temporary of a save, taking the digest of the bytes on their way to the file.
class DigestingFile final : public QTemporaryFile
{
public:
    using QTemporaryFile::QTemporaryFile;
    QByteArray result() const { return m_digest.result(); }

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 written = QTemporaryFile::writeData(data, size);
        if (written > 0)
            m_digest.add(data, written);
        return written;
    }

private:
    Digest m_digest;
};

QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    Digest digest;
    char buffer[1 << 16];
    for (;;) {
        const qint64 read = file.read(buffer, sizeof buffer);
        if (read < 0)
            return QByteArray();
        if (read == 0)
            return digest.result();
        digest.add(buffer, read);
    }
}

QString replacedReason(const QString &archivePath)
{
    return Database::tr("Die Kolvar Datenbank „%1“ wurde außerhalb von Kolvar ersetzt oder "
                        "geändert. Kolvar schreibt nicht darüber und sichert nichts mehr. Bitte "
                        "beende und starte Kolvar neu.")
        .arg(QDir::toNativeSeparators(archivePath));
}

QString otherDatabaseReason(const QString &folder)
{
    return Database::tr("Im Ordner „%1“ liegt eine andere Kolvar Datenbank. Kolvar schreibt "
                        "nicht darüber; wähle im Bereich „Daten“ der Einstellungen, ob sie "
                        "geöffnet oder ersetzt werden soll.")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)));
}

// Whether the file at `path` is still what the save found there: the same stamp; gone (writing
// covers nothing of anyone's); or, for ours, the same bytes under a new stamp.
bool stillAsFound(const QString &path, const Database::ReplaceCheck &check)
{
    const Database::ArchiveStamp now = Database::ArchiveStamp::of(path);
    if (now == check.found || !now.exists)
        return true;
    if (!check.own || !check.found.exists || check.digest.isEmpty() || now.size != check.found.size)
        return false;
    return fileDigest(path) == check.digest;
}

enum class Written { Yes, Failed, Refused };

// Writes a file whole or not at all: into a marked temporary beside it (so a killed write leaves
// only a name the next start removes), synced, then renamed over the old file, when `mayRename`
// (asked right before) allows it. The reason of a failure is read right after the call that
// failed, while errno still tells it.
Written writeAtomically(const QString &path, const std::function<bool(QIODevice *)> &write,
                        QString *error, QByteArray *digest = nullptr,
                        const std::function<bool()> &mayRename = {})
{
    DigestingFile file(Leftovers::saveTemporaryTemplate(path));
    errno = 0;
    if (!file.open()) {
        // The temporary has no name yet: the folder is what could not be written.
        const int failure = errno != 0 ? errno : EACCES;
        *error = failure == ENOENT || failure == ENOTDIR
                     ? FileErrors::reason(failure, path)
                     : FileErrors::reason(failure, QFileInfo(path).absolutePath());
        return Written::Failed;
    }
    // The temporary is the user's alone; an existing file keeps its owner's rights, never more
    // (a database an earlier version wrote readable to others).
    const QFileInfo existing(path);
    if (existing.exists())
        file.setPermissions(existing.permissions()
                            & (QFileDevice::ReadOwner | QFileDevice::WriteOwner
                               | QFileDevice::ExeOwner | QFileDevice::ReadUser
                               | QFileDevice::WriteUser | QFileDevice::ExeUser));
    errno = 0;
    if (!write(&file) || !file.flush()) {
        *error = FileErrors::reason(file);
        return Written::Failed;
    }
    if (digest)
        *digest = file.result();
    errno = 0;
    if (::fsync(file.handle()) != 0) {
        *error = FileErrors::reason(errno, path);
        return Written::Failed;
    }
    if (mayRename && !mayRename())
        return Written::Refused; // the temporary goes with `file`
    errno = 0;
    if (::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(path).constData()) != 0) {
        *error = FileErrors::reason(errno, path);
        return Written::Failed;
    }
    file.setAutoRemove(false);
    return Written::Yes;
}

// Encodes and writes the archive; runs on the main thread or on a worker with a snapshot.
Database::SaveResult writeArchive(const QList<ClientPtr> &clients, const QString &path,
                                  const Database::ArchiveWriter &writer,
                                  const Database::ReplaceCheck &check)
{
    Database::SaveResult result;
    result.folder = QFileInfo(path).absolutePath();
    result.status = Database::SaveStatus::Failed;
    const Written written = writeAtomically(
        path,
        [&](QIODevice *device) {
            return writer ? writer(clients, device) : DatabaseArchive::write(clients, device);
        },
        &result.error, &result.writtenDigest, [&] { return stillAsFound(path, check); });
    if (written == Written::Refused) {
        // Someone put another archive there while this one was being written.
        qCWarning(lcStorage) << "the database was replaced during a save:" << path;
        result.status = check.own ? Database::SaveStatus::LockLost
                                  : Database::SaveStatus::OtherDatabase;
        result.error = check.own ? replacedReason(path) : otherDatabaseReason(result.folder);
        result.replaced = check.own;
        result.writtenDigest.clear();
        return result;
    }
    if (written != Written::Yes)
        return result;
    result.written = Database::ArchiveStamp::of(path);
    result.status = Database::SaveStatus::Saved;
    return result;
}

// The archive's path with its folder in canonical form, so that two spellings of one folder
// count as one; the path as given when the folder does not exist.
QString archiveKey(const QString &archivePath)
{
    if (archivePath.isEmpty())
        return QString();
    const QFileInfo info(archivePath);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : QDir(folder).filePath(info.fileName());
}

QString missingFolderReason(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("Es ist kein Ordner für die Datenbank angegeben.");
    return QStringLiteral("Der Ordner „%1“ ist nicht erreichbar.")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)));
}

// The lock beside the archive, named as archiveKey() names the archive: one folder, one lock.
QString lockPathFor(const QString &archivePath)
{
    return QDir(QFileInfo(archiveKey(archivePath)).absolutePath())
        .filePath(StoragePaths::lockFileName);
}

} // namespace

Database::ArchiveStamp Database::ArchiveStamp::of(const QString &path)
{
    ArchiveStamp stamp;
    struct stat info;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    return stamp;
}

QString Database::copyArchive(const QString &source, const QString &folder, const QString &prefix,
                              QString *error)
{
    QFile in(source);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly)) {
        *error = FileErrors::reason(in, FileErrors::Access::Read);
        return QString();
    }
    const QString time =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString target;
    for (int n = 1; target.isEmpty() || QFileInfo::exists(target); ++n) {
        const QString name = n == 1 ? QStringLiteral("%1_%2.kvdb4").arg(prefix, time)
                                    : QStringLiteral("%1_%2_%3.kvdb4").arg(prefix, time).arg(n);
        target = QDir(folder).filePath(name);
    }
    const Written copied = writeAtomically(
        target,
        [&in](QIODevice *out) {
            char buffer[1 << 16];
            for (;;) {
                const qint64 read = in.read(buffer, sizeof buffer);
                if (read < 0)
                    return false;
                if (read == 0)
                    return true;
                if (out->write(buffer, read) != read)
                    return false;
            }
        },
        error);
    return copied == Written::Yes ? target : QString();
}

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
        finishSave(m_pending.result(), false);
    });
}

Database::~Database()
{
    waitForPendingSave();
    dropLock();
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
    m_saveAllowed = allowed && !m_loadBlocked && !m_readOnly;
    m_settings.setBool(saveAllowedKey, m_saveAllowed);
}

namespace {

Database::LockHolder holderOf(QLockFile &lock, const QString &lockPath)
{
    Database::LockHolder holder;
    holder.lockPath = lockPath;
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock.getLockInfo(&pid, &host, &application)) {
        const QFileInfo info(lockPath);
        holder.known = true;
        holder.pid = pid;
        holder.host = host;
        holder.application = application;
        holder.user = info.owner();
        if (holder.user.isEmpty())
            holder.user = QString::number(info.ownerId());
        holder.since = info.lastModified();
    }
    return holder;
}

} // namespace

Database::LockResult Database::lockDatabase()
{
    LockResult result;
    const StoragePaths::DataPath path = StoragePaths::pathForDataFile(m_settings);
    if (!path.folderExists)
        return result;
    const QString lockPath = lockPathFor(path.archivePath);
    if (m_lock && m_lockPath == lockPath) {
        if (QFileInfo::exists(lockPath)) {
            result.status = LockStatus::Locked;
            return result;
        }
        // Its file went with the folder. Unlocking would remove whatever file has that name by
        // now, perhaps another program's fresh lock, so the object is let go without unlocking.
        static_cast<void>(m_lock.release());
    }
    if (m_lockGone)
        return result; // not taken again in this run: the database may be another's now
    auto lock = std::make_unique<QLockFile>(lockPath);
    // A lock is stale only when its program is gone on this computer; a long run elsewhere is
    // no reason to take it over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        dropLock();
        m_lock = std::move(lock);
        m_lockPath = lockPath;
        // What the file says now is what it says while it is ours.
        m_lock->getLockInfo(&m_lockPid, &m_lockHost, &m_lockApplication);
        result.status = LockStatus::Locked;
        return result;
    }
    if (lock->error() == QLockFile::LockFailedError) {
        result.status = LockStatus::HeldByOther;
        result.holder = holderOf(*lock, lockPath);
        qCWarning(lcStorage) << "database in use:" << lockPath << result.holder.host
                             << result.holder.pid;
        return result;
    }
    // A folder we may not write to: the saves will say so themselves.
    result.status = LockStatus::Failed;
    result.error = FileErrors::reasonForPath(lockPath);
    qCWarning(lcStorage) << "no lock beside the database:" << lockPath << result.error;
    return result;
}

bool Database::lockIsOurs() const
{
    if (!m_lock)
        return false;
    qint64 pid = 0;
    QString host;
    QString application;
    return m_lock->getLockInfo(&pid, &host, &application) && pid == m_lockPid &&
           host == m_lockHost && application == m_lockApplication;
}

void Database::dropLock()
{
    if (!m_lock)
        return;
    if (lockIsOurs()) {
        m_lock.reset();
    } else {
        // Unlocking removes the file by its name, whoever wrote it: another program's lock
        // stays, and the object is let go without unlocking.
        static_cast<void>(m_lock.release());
    }
    m_lockPath.clear();
}

void Database::releaseLock()
{
    dropLock();
}

QString Database::describeHolder(const LockHolder &holder)
{
    const QString lockFile = QDir::toNativeSeparators(holder.lockPath);
    if (!holder.known)
        return QStringLiteral("Die Datenbank ist von einem unbekannten Programm gesperrt: Die "
                              "Sperrdatei „%1“ kann nicht gelesen werden.")
            .arg(lockFile);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString since = holder.since.isValid()
                              ? german.toString(holder.since, QStringLiteral("dd.MM.yyyy, HH:mm"))
                              : QStringLiteral("unbekannt");
    return QStringLiteral("Die Datenbank wird von „%1“ auf dem Rechner „%2“ benutzt, seit %3 "
                          "Uhr.")
        .arg(holder.user.isEmpty() ? QStringLiteral("unbekannt") : holder.user,
             holder.host.isEmpty() ? QStringLiteral("unbekannt") : holder.host, since);
}

void Database::setReadOnly(const QString &reason)
{
    const bool changed = !m_readOnly;
    m_readOnly = true;
    m_readOnlyReason = reason;
    setSaveAllowed(false);
    if (changed)
        Q_EMIT saveStateChanged();
}

void Database::setUnsaved(bool unsaved)
{
    if (m_unsaved == unsaved)
        return;
    m_unsaved = unsaved;
    Q_EMIT saveStateChanged();
}

QString Database::titleMark() const
{
    if (m_readOnly)
        return QStringLiteral(" – nur lesen");
    if (m_unsaved || m_loadBlocked || m_lockGone)
        return QStringLiteral(" – nicht gesichert");
    return QString();
}

QByteArray Database::digest() const
{
    return digestOf(DatabaseArchive::encode(*m_clients));
}

QByteArray Database::storedDigest() const
{
    if (m_storedDigest.isEmpty() && m_asRead) {
        QList<ClientPtr> clients;
        for (const RecordPtr &client : m_asRead->buildAll())
            clients.append(std::static_pointer_cast<Client>(client));
        m_storedDigest = digestOf(DatabaseArchive::encode(clients));
    }
    return m_storedDigest;
}

bool Database::hasUnsavedChanges() const
{
    // Like is compared with like: the clients now and as last read or written, both in this
    // program's encoding (a file of another program or version encodes the same clients
    // differently).
    const bool stored = m_asRead || !m_storedDigest.isEmpty();
    // Nothing is saved any more: only what differs from the archive last read or written is lost
    // (an autosave that merely met the lost lock lost nothing).
    if (m_lockGone && stored)
        return digest() != storedDigest();
    if (m_unsaved)
        return true;
    // Nothing could be saved this run: only changes since the load are at stake.
    if ((m_readOnly || m_loadBlocked) && stored)
        return digest() != storedDigest();
    return false;
}

bool Database::ensureLock(const QString &archivePath, SaveResult &result)
{
    const QString lockPath = lockPathFor(archivePath);
    if (m_lock && m_lockPath == lockPath) {
        if (lockIsOurs())
            return true;
        // Someone removed it (the advice of the start's question, or a folder sync). When the
        // archive is as we left it nobody has written since: take it again. Otherwise another
        // program may hold the database now, and writing would undo its work.
        if (QFileInfo(lockPath).exists() || !archiveUnchanged(archivePath)) {
            loseLock(result);
            return false;
        }
        static_cast<void>(m_lock.release()); // its file is gone: nothing to unlock
        m_lockPath.clear();
        const LockResult again = lockDatabase();
        if (again.status == LockStatus::Locked || again.status == LockStatus::Failed)
            return true;
        loseLock(result);
        return false;
    }
    // No lock yet, or the folder is another one now.
    const LockResult lock = lockDatabase();
    if (lock.status != LockStatus::HeldByOther)
        return true;
    // Another program writes here now: writing as well would undo its work.
    m_lockLost = true;
    setReadOnly(describeHolder(lock.holder));
    result.status = SaveStatus::ReadOnly;
    result.error = m_readOnlyReason;
    return false;
}

void Database::loseLock(SaveResult &result)
{
    const QString lockPath = m_lockPath;
    qCWarning(lcStorage) << "the lock is no longer ours:" << lockPath;
    dropLock();
    endSaving(tr("Die Sperrdatei „%1“ gehört nicht mehr zu diesem Kolvar; es sichert nichts "
                 "mehr. Bitte beende und starte Kolvar neu.")
                  .arg(QDir::toNativeSeparators(lockPath)),
              result);
}

void Database::endSaving(const QString &reason, SaveResult &result)
{
    if (!m_lockGone) {
        m_lockGone = true;
        m_lockLost = true;
        m_lockGoneReason = reason;
    }
    result.status = SaveStatus::LockLost;
    result.error = m_lockGoneReason;
}

bool Database::archiveUnchanged(const QString &archivePath)
{
    const ArchiveStamp now = ArchiveStamp::of(archivePath);
    if (now == m_stamp)
        return true;
    if (!now.exists || m_writtenDigest.isEmpty() || (m_stamp.exists && now.size != m_stamp.size))
        return false;
    if (fileDigest(archivePath) != m_writtenDigest)
        return false;
    m_stamp = now;
    return true;
}

bool Database::archiveIsAsLeft(const QString &archivePath, SaveResult &result)
{
    // Another archive is new here or confirmed by the user: nothing of it to keep.
    if (archiveKey(archivePath) != m_ownArchive)
        return true;
    // Gone (or no file at all, which the write reports): writing ours covers nothing of anyone's,
    // and the work of the run is kept.
    if (!QFileInfo(archivePath).isFile() || archiveUnchanged(archivePath))
        return true;
    qCWarning(lcStorage) << "the database was replaced under the program:" << archivePath;
    endSaving(replacedReason(archivePath), result);
    return false;
}

bool Database::isOtherArchive(const QString &archivePath) const
{
    if (archivePath.isEmpty() || !QFileInfo::exists(archivePath))
        return false;
    const QString key = archiveKey(archivePath);
    return key != m_ownArchive && key != m_confirmedArchive;
}

void Database::confirmArchive(const QString &archivePath)
{
    m_confirmedArchive = archiveKey(archivePath);
}

QString Database::keepUnreadableAndAllowSaving()
{
    if (!isUnreadable())
        return QString();
    QString error;
    if (QFileInfo::exists(m_unreadablePath)) {
        const QString copy =
            copyArchive(m_unreadablePath, QFileInfo(m_unreadablePath).absolutePath(),
                        QStringLiteral("Kolvar_unlesbar"), &error);
        if (copy.isEmpty())
            return tr("Von der unlesbaren Datenbank „%1“ konnte keine Kopie angelegt werden: %2")
                .arg(QDir::toNativeSeparators(m_unreadablePath), error);
        qCInfo(lcStorage) << "kept the unreadable database as" << copy;
    }
    // The file read at start is ours to replace now; the copy keeps what it held.
    m_confirmedArchive = archiveKey(m_unreadablePath);
    m_unreadablePath.clear();
    m_loadBlocked = false;
    m_asRead.reset();
    m_storedDigest.clear();
    setSaveAllowed(true);
    Q_EMIT saveStateChanged();
    return QString();
}

Database::LoadResult Database::loadDataFromDisk()
{
    LoadResult result;
    const StoragePaths::DataPath path = StoragePaths::pathForDataFile(m_settings);
    result.path = path.archivePath;
    // A load starts afresh: a database opened before (another data folder) was saved or given
    // up by the caller. Read-only stays when another program holds this folder's lock.
    const QString markBefore = titleMark();
    m_loadBlocked = false;
    m_unreadablePath.clear();
    m_asRead.reset();
    m_storedDigest.clear();
    m_failureReported = false;
    m_unsaved = false;
    m_confirmedArchive.clear();
    m_ownArchive = archiveKey(path.archivePath);
    m_stamp = ArchiveStamp::of(path.archivePath);
    m_writtenDigest.clear();
    if (m_readOnly && m_lock && m_lockPath == lockPathFor(path.archivePath)) {
        m_readOnly = false;
        m_readOnlyReason.clear();
    }
    const auto announce = qScopeGuard([this, markBefore] {
        if (titleMark() != markBefore)
            Q_EMIT saveStateChanged();
    });
    // Quitting while nothing may be saved asks only when something changed after the load: the
    // tree as read is kept (two reference counts a record) and encoded only when asked.
    const auto keepAsRead = qScopeGuard([this] {
        QList<RecordPtr> roots(m_clients->cbegin(), m_clients->cend());
        m_asRead = std::make_shared<const RecordTreeSnapshot>(roots);
    });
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
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadBlocked = true;
        m_unreadablePath = path.archivePath;
        setSaveAllowed(false);
        setClients(makeList<Client>());
        result.status = LoadStatus::Unreadable;
        result.error = FileErrors::reason(file, FileErrors::Access::Read);
        return result;
    }
    // The archive is decoded straight from the mapped file; decoded values own their data.
    const qint64 size = file.size();
    uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    const QByteArray data =
        mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(size))
               : file.readAll();
    m_writtenDigest = digestOf(data);
    const DatabaseArchive::Decoded decoded = DatabaseArchive::decode(data);
    if (!decoded.ok()) {
        m_loadBlocked = true;
        m_unreadablePath = path.archivePath;
        setSaveAllowed(false);
        setClients(makeList<Client>());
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

QString Database::prepareSave(SaveResult &result, ReplaceCheck &check)
{
    raiseSaveCounter();
    if (m_readOnly) {
        result.status = SaveStatus::ReadOnly;
        result.error = m_readOnlyReason;
        return QString();
    }
    if (m_lockGone) {
        result.status = SaveStatus::LockLost;
        result.error = m_lockGoneReason;
        return QString();
    }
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
    result.folder = path.folder;
    if (!path.folderExists) {
        // Only this save fails: the folder may come back (a disk mounted again) before the next.
        result.status = SaveStatus::FolderMissing;
        result.error = missingFolderReason(path.folder);
        return QString();
    }
    if (isOtherArchive(path.archivePath)) {
        result.status = SaveStatus::OtherDatabase;
        result.error = otherDatabaseReason(path.folder);
        return QString();
    }
    if (!ensureLock(path.archivePath, result) || !archiveIsAsLeft(path.archivePath, result))
        return QString();
    // The write takes a while; whatever lies there now is what it may replace.
    check.own = archiveKey(path.archivePath) == m_ownArchive;
    check.found = ArchiveStamp::of(path.archivePath);
    check.digest = m_writtenDigest;
    return path.archivePath;
}

Database::SaveResult Database::saveDataToDisk()
{
    waitForPendingSave();
    SaveResult result;
    ReplaceCheck check;
    const QString path = prepareSave(result, check);
    if (!path.isEmpty()) {
        const std::function<void()> putBack = setAsideUnstored ? setAsideUnstored() : nullptr;
        result = writeArchive(*m_clients, path, m_writer, check);
        if (putBack)
            putBack();
    }
    finishSave(result, true);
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
    ReplaceCheck check;
    const QString path = prepareSave(result, check);
    if (path.isEmpty()) {
        finishSave(result, false);
        return result;
    }
    // Capturing the tree takes two reference counts per record here; the worker makes its own
    // records from it and never reads records the main thread may change. All clients are taken
    // in one snapshot, so a record held in two places (as an older database may have it) stays
    // one record and the autosave writes what the save on quitting writes.
    // A window's unstored work is put aside just while the tree is captured.
    const std::function<void()> putBack = setAsideUnstored ? setAsideUnstored() : nullptr;
    QList<RecordPtr> roots;
    roots.reserve(m_clients->size());
    for (const ClientPtr &client : *m_clients)
        roots.append(client);
    RecordTreeSnapshot snapshot(roots);
    roots.clear();
    if (putBack)
        putBack();
    ++m_ticket;
    m_pending = QtConcurrent::run(
        [snapshot = std::move(snapshot), path, writer = m_writer, check] {
            QList<ClientPtr> clients;
            const QList<RecordPtr> copies = snapshot.buildAll();
            clients.reserve(copies.size());
            for (const RecordPtr &client : copies)
                clients.append(std::static_pointer_cast<Client>(client));
            return writeArchive(clients, path, writer, check);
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
    finishSave(m_pending.result(), false);
}

void Database::finishSave(const SaveResult &result, bool byCaller)
{
    if (result.replaced && !m_lockGone) {
        // Found right before the rename: the same end as a replacement found before the save.
        SaveResult ended;
        endSaving(result.error, ended);
    }
    if (result.status == SaveStatus::Saved) {
        m_failureReported = false;
        // Ours from now on: later saves may replace it, and a change by anyone else shows.
        const QString written = QDir(result.folder).filePath(StoragePaths::databaseFileName);
        m_ownArchive = archiveKey(written);
        if (m_confirmedArchive == m_ownArchive)
            m_confirmedArchive.clear();
        m_stamp = result.written;
        m_writtenDigest = result.writtenDigest;
        m_storedDigest = result.writtenDigest;
        m_asRead.reset();
        setUnsaved(false);
    } else if (result.status == SaveStatus::Failed || result.status == SaveStatus::FolderMissing ||
               result.status == SaveStatus::OtherDatabase) {
        qCWarning(lcStorage) << "database not saved:" << result.folder << result.error;
        setUnsaved(true);
        // An autosave reports the first failure of a run of them; an explicit save every one
        // (through its caller).
        if (byCaller) {
            m_failureReported = true;
        } else if (!m_failureReported) {
            m_failureReported = true;
            Q_EMIT saveFailed(result);
        }
    } else if ((result.status == SaveStatus::ReadOnly || result.status == SaveStatus::LockLost) &&
               m_lockLost) {
        // Another program took the database over during the run: said once.
        m_lockLost = false;
        setUnsaved(true);
        if (!byCaller)
            Q_EMIT saveFailed(result);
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
