/*
 * Reads and writes the files by which databases, clients, years, periods and account lists are
 * exchanged. Readers go through decodeFile or decodeImport, then check that the root has the
 * expected shape, and report a failure as German text in the error of the returned Read. Writers
 * return that text directly, with an empty string meaning success. The encode functions give the
 * bytes of an archive, while writeYear and writePeriod stream the same layouts straight to the
 * file.
 */
#include "app/exchangearchives.h"

#include "app/databasearchive.h"
#include "model/model.h"
#include "platform/alerts.h"
#include "platform/checkedwrite.h"
#include "platform/fileerrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ExchangeArchives {

namespace {

// Shared by encodeYear and writeYear, so that both produce the dictionary readYear looks into.
ArchiveNode yearRoot(const YearPtr &year)
{
    return ArchiveNode::fromDictionary({{yearRootKey, ArchiveNode::fromObject(year)}});
}

QString writeError(const QString &path, const Result<void> &written)
{
    if (written.ok())
        return QString();
    return QObject::tr("Die Datei „%1“ konnte nicht geschrieben werden (%2).")
        .arg(QDir::toNativeSeparators(path), written.error);
}

// A file left unfinished by a failed write is discarded; an older file of the name stays.
QString writeArchive(const QString &path, const ArchiveNode &root)
{
    return writeError(path, CheckedWrite::write(path, [&root](QIODevice &device) {
                          return KeyedArchive::archive(root, &device);
                      }));
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// The reason comes from the file's reader; it may quote the file, so it is cut short.
QString unreadable(const QString &name, const QString &reason)
{
    const QString text =
        QObject::tr("Die Datei „%1“ konnte nicht gelesen werden oder ist beschädigt.").arg(name);
    QString cause = Alerts::quoted(reason);
    // The sentence below adds its own full stop, so "Datei defekt.." becomes "Grund: Datei
    // defekt." A reason made of nothing but dots ends up empty and the cause is left out.
    while (cause.endsWith(QLatin1Char('.')))
        cause.chop(1); // some reasons are whole sentences
    if (cause.isEmpty())
        return text;
    return text + QStringLiteral("\n\n") + QObject::tr("Grund: %1.").arg(cause);
}

// A file brought in is never read with a record or a list named from two places: each would be
// written out in full at the next save, and an edit of one place would change all of them.
KeyedArchive::Result decodeImport(const QByteArray &data)
{
    return Model::unarchive(data, KeyedArchive::Sharing::Refuse);
}

QString wrongKind(const QString &name, const QString &kind)
{
    return QObject::tr("Die Datei „%1“ enthält keine %2.").arg(name, kind);
}

// Reads and decodes a file; the error names the file.
KeyedArchive::Result decodeFile(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QObject::tr("Die Datei „%1“ konnte nicht geöffnet werden (%2).")
                    .arg(fileName(path), FileErrors::reason(file, FileErrors::Access::Read));
        // The empty result carries no reason of its own; callers have to test the error they
        // passed in before they use the archive.
        return {};
    }
    KeyedArchive::Result result = decodeImport(file.readAll());
    if (!result.ok())
        error = unreadable(fileName(path), result.error);
    return result;
}

template<class T>
Read<std::shared_ptr<T>> readRootObject(const QString &path, const QString &kind)
{
    Read<std::shared_ptr<T>> read;
    const KeyedArchive::Result archive = decodeFile(path, read.error);
    if (!read.ok())
        return read;
    read.value = archive.value.objectAs<T>();
    // A successful cast is not enough: the class name must also be exactly that of T. The value
    // may still be set when this refuses the file, so callers check ok() first.
    if (!read.value || read.value->className() != T::staticClassName())
        read.error = wrongKind(fileName(path), kind);
    return read;
}

// With data given, the bytes are decoded directly and path serves just as the name shown in
// errors; with a null pointer, path is the file to open. The order of keys is the order of
// preference.
template<class T>
Read<QList<std::shared_ptr<T>>> readRootList(const QByteArray *data, const QString &path,
                                             const QStringList &keys, const QString &kind)
{
    Read<QList<std::shared_ptr<T>>> read;
    KeyedArchive::Result archive;
    if (data) {
        archive = decodeImport(*data);
        if (!archive.ok())
            read.error = unreadable(path, archive.error);
    } else {
        archive = decodeFile(path, read.error);
    }
    if (!read.ok())
        return read;
    const QString name = data ? path : fileName(path);
    if (archive.value.type() != ArchiveNode::Type::Dictionary) {
        read.error = wrongKind(name, kind);
        return read;
    }
    for (const QString &key : keys) {
        if (!archive.value.hasMember(key))
            continue;
        if (auto list = archive.value.member(key).listOf<T>()) {
            read.value = *list;
            return read;
        }
        // The first key present decides. With keys "clients" and "clients2015", a file holding
        // both whose "clients" is no client list is refused, although the second key might have
        // matched.
        break;
    }
    read.error = wrongKind(name, kind);
    return read;
}

} // namespace

QByteArray encodeClient(const ClientPtr &client)
{
    return KeyedArchive::archiveObject(client);
}

QByteArray encodeDatabase(const QList<ClientPtr> &clients)
{
    return DatabaseArchive::encode(clients);
}

QByteArray encodeYear(const YearPtr &year)
{
    return KeyedArchive::archive(yearRoot(year));
}

// The period is itself the root object, without a dictionary around it, as readPeriod expects and
// writePeriod also writes it.
QByteArray encodePeriod(const ThelistPtr &period)
{
    return KeyedArchive::archiveObject(period);
}

QByteArray encodeAccounts(const QList<AccountPtr> &accounts)
{
    return KeyedArchive::archive(
        ArchiveNode::fromDictionary({{accountsRootKey, ArchiveNode::fromObjects(accounts)}}));
}

Read<ClientPtr> readClient(const QString &path)
{
    return readRootObject<Client>(path, QObject::tr("Benutzer-Daten"));
}

// Accepts the newer key alone; a file that has just the older one is refused here and needs
// readOlderDatabase.
Read<QList<ClientPtr>> readDatabase(const QString &path)
{
    return readRootList<Client>(nullptr, path, {DatabaseArchive::rootKey},
                                QObject::tr("Kolvar Datenbank"));
}

// Prefers the older key, the reverse of DatabaseArchive::decode: a file with both keys yields the
// list under "clients" here.
Read<QList<ClientPtr>> readOlderDatabase(const QString &path)
{
    return readRootList<Client>(nullptr, path,
                                {DatabaseArchive::olderRootKey, DatabaseArchive::rootKey},
                                QObject::tr("Kolvar Datenbank"));
}

Read<QList<ClientPtr>> readPikkoDatabase(const QString &path)
{
    return readRootList<Client>(nullptr, path, {pikkoRootKey},
                                QObject::tr("Kolvar Pikko Datenbank"));
}

Read<YearPtr> readYear(const QString &path)
{
    Read<YearPtr> read;
    const KeyedArchive::Result archive = decodeFile(path, read.error);
    if (!read.ok())
        return read;
    // Unlike a client or a period, the year lies one level down, under yearRootKey. A null pointer
    // here means the file held no usable year there.
    read.value = archive.value.member(yearRootKey).objectAs<Year>();
    if (!read.value)
        read.error = wrongKind(fileName(path), QObject::tr("Jahres-Daten"));
    return read;
}

Read<ThelistPtr> readPeriod(const QString &path)
{
    return readRootObject<Thelist>(path, QObject::tr("Abrechnungs-Daten"));
}

Read<QList<AccountPtr>> readAccounts(const QString &path)
{
    return readRootList<Account>(nullptr, path, {accountsRootKey}, QObject::tr("Konten"));
}

// For bytes already in memory. The name goes into error messages exactly as given, not shortened
// to a file name as paths are.
Read<QList<AccountPtr>> accountsFromData(const QByteArray &data, const QString &name)
{
    return readRootList<Account>(&data, name, {accountsRootKey}, QObject::tr("Konten"));
}

namespace {

// The mode decides who may open the resulting file: OwnerOnly keeps it to the user, Umask leaves
// the rights to the process's usual mask.
QString writeWhole(const QString &path, const QByteArray &data, bool ownerOnly)
{
    return writeError(path, CheckedWrite::write(path, data,
                                                ownerOnly ? CheckedWrite::Mode::OwnerOnly
                                                          : CheckedWrite::Mode::Umask));
}

} // namespace

QString writeFile(const QString &path, const QByteArray &data)
{
    return writeWhole(path, data, false);
}

QString writeOwnerFile(const QString &path, const QByteArray &data)
{
    return writeWhole(path, data, true);
}

QString writeYear(const QString &path, const YearPtr &year)
{
    return writeArchive(path, yearRoot(year));
}

QString writePeriod(const QString &path, const ThelistPtr &period)
{
    return writeArchive(path, ArchiveNode::fromObject(period));
}

} // namespace ExchangeArchives
