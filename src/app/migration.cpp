/*
 * Turns the data files of an existing installation into Client objects. doTheMigration() learns
 * from the settings which kind of installation it faces, collects the master data and lets
 * migrateWithPath() read each client's archive. For a multi-client installation,
 * readAccountsList() first supplies the clients and the names of their files. Problems with single
 * archives are gathered as texts beside the clients and do not stop the run. The old files are
 * opened for reading only.
 */
#include "app/migration.h"

#include "app/storagepaths.h"
#include "model/account.h"
#include "model/allowance.h"
#include "model/cashbook.h"
#include "model/group.h"
#include "model/inventoryitem.h"
#include "model/item.h"
#include "model/model.h"
#include "model/year.h"
#include "platform/binaryplistreader.h"
#include "platform/settings.h"
#include "platform/xmlplistreader.h"
#include "model/recordkeys.h"
#include "platform/fileerrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMigration, "kolvar.migration")

namespace Migration {

namespace {

// A key that is not listed here never reaches doTheMigration(), even when the file has it.
const QStringList accountsListKeys = {QStringLiteral("pfad"), QStringLiteral("firma"),
                                      QStringLiteral("steuernummer"), QStringLiteral("elster"),
                                      QStringLiteral("art")};

// Reads the list of clients of a multi-client installation: an array of dictionaries of texts
// and numbers, binary or XML. Anything else gives no list.
std::optional<QList<QVariantMap>> readAccountsList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    // XML is converted to the binary form first, so one reader below serves both.
    if (XmlPlistReader::looksLikeXml(data)) {
        XmlPlistReader::Result binary =
            XmlPlistReader::toBinary(data, XmlPlistReader::Uids::Keep, KeyedArchive::maxDepth);
        if (!binary.ok()) {
            qCWarning(lcMigration) << "client list not readable:" << path << binary.error;
            return std::nullopt;
        }
        data = std::move(binary.value);
    }
    using Type = BinaryPlistReader::Type;
    BinaryPlistReader plist;
    QString error;
    BinaryPlistReader::Header root;
    if (!plist.open(data, &error) || !plist.header(plist.top(), root) || root.type != Type::Array)
        return std::nullopt;
    QList<QVariantMap> result;
    for (quint64 i = 0; i < root.count; ++i) {
        QVariantMap map;
        BinaryPlistReader::Ref ref;
        BinaryPlistReader::Header entry;
        // An entry that is no readable dictionary leaves an empty map, which is still appended, so
        // a finished list has one map for each array element. A broken key or value inside a
        // dictionary gives up the whole list instead.
        if (plist.element(root, i, ref) && plist.header(ref, entry)
            && entry.type == Type::Dictionary) {
            for (quint64 k = 0; k < entry.count; ++k) {
                BinaryPlistReader::Header key, value;
                QString name;
                // `ref` serves the key first and then the value, so the key's header must be read
                // before dictionaryValue() overwrites it.
                if (!plist.dictionaryKey(entry, k, ref) || !plist.header(ref, key)
                    || !plist.string(key, name) || !plist.dictionaryValue(entry, k, ref)
                    || !plist.header(ref, value))
                    return std::nullopt;
                if (!accountsListKeys.contains(name))
                    continue;
                QString text;
                qint64 integer = 0;
                double real = 0;
                // A value that is neither text nor number stays out of the map, and
                // doTheMigration() then treats it as missing.
                if (plist.string(value, text))
                    map.insert(name, text);
                else if (plist.integer(value, integer))
                    map.insert(name, qlonglong(integer));
                else if (plist.real(value, real))
                    map.insert(name, real);
            }
        }
        result.append(map);
    }
    return result;
}

Value textOr(const QVariant &value, const QString &fallback)
{
    // Only a missing value takes the fallback: a stored empty text stays empty, and a number such
    // as 12345 becomes the text "12345".
    return Value::text(value.isValid() ? value.toString() : fallback);
}

template<class T>
void takeList(const ArchiveNode &root, const QString &key,
              void (Client::*setter)(const RecordList<T> &), Client &client)
{
    // A missing list, or one that does not read as records of T, leaves the client's list as the
    // Client constructor made it.
    if (!root.hasMember(key))
        return;
    if (auto list = root.member(key).listOf<T>())
        (client.*setter)(makeList<T>(*list));
}

} // namespace

MasterData manualMasterData()
{
    MasterData data;
    data.company = Value::text(QStringLiteral("Migrierte Firma"));
    data.taxationKind = Value::fromInteger(1);
    return data;
}

FileResult migrateWithPath(const QString &path, const MasterData &masterData)
{
    FileResult result;
    result.value = std::make_shared<Client>();
    Client &client = *result.value;
    // The master data goes in before the file is touched, so each early return below still yields
    // a client with its name. Callers append result.value without testing for null.
    client.setValue(ClientKey::company, masterData.company);
    client.setValue(ClientKey::taxNumber, masterData.taxNumber);
    client.setValue(ClientKey::elsterNumber, masterData.elsterNumber);
    client.setValue(ClientKey::taxationKind, masterData.taxationKind);

    QFile file(path);
    // A missing file is no error: the client simply gets no records. doTheMigration() relies on
    // this when it passes an empty path for a new installation.
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = FileErrors::reason(file, FileErrors::Access::Read);
        return result;
    }
    const KeyedArchive::Result archive = Model::unarchive(file.readAll());
    if (!archive.ok() || archive.value.type() != ArchiveNode::Type::Dictionary) {
        // An archive can decode without error and still have the wrong root; the archive has no
        // error to pass on then, so the text is supplied here.
        result.error = archive.ok() ? QStringLiteral("die Wurzel der Datei ist kein Wörterbuch") : archive.error;
        qCWarning(lcMigration) << "not migrated:" << path << result.error;
        return result;
    }
    const ArchiveNode &root = archive.value;
    // The keys must match the spelling in the archive, "inventorys" included; a key spelled
    // otherwise would find nothing.
    takeList<Year>(root, QStringLiteral("years"), &Client::setTheYears, client);
    takeList<Group>(root, QStringLiteral("groups"), &Client::setGroups, client);
    takeList<Account>(root, QStringLiteral("accounts"), &Client::setAccounts, client);
    takeList<Item>(root, QStringLiteral("items"), &Client::setItems, client);
    takeList<Cashbook>(root, QStringLiteral("cashbooks"), &Client::setCashbooks, client);
    takeList<Allowance>(root, QStringLiteral("allowances"), &Client::setAllowances, client);
    takeList<InventoryItem>(root, QStringLiteral("inventorys"), &Client::setInventorys, client);
    return result;
}

Result doTheMigration(Settings &settings)
{
    Result result;
    // Without the setup mark no old data is looked for, and the result is one client with default
    // master data.
    if (!settings.boolForKey(setupDoneKey)) {
        qCInfo(lcMigration) << "new installation: one new client";
        result.clients.append(migrateWithPath(QString(), MasterData()).value);
        return result;
    }
    // Leftovers::removeAtStart() picks the data folder by the same settings, and the two must
    // agree. Only the default folder is created here; a custom one is used as it stands.
    QString folder;
    if (settings.boolForKey(StoragePaths::useCustomLocationKey)) {
        folder = settings.stringForKey(StoragePaths::customLocationPathKey);
    } else {
        folder = StoragePaths::defaultDataFolder();
        QDir().mkpath(folder);
    }
    // A client is appended even when its file failed, then with master data only. The problem text
    // begins with the file's name, as in "3_Kolvar_Multiple.mdb: " followed by the reason.
    auto migrate = [&](const QString &path, const MasterData &data) {
        FileResult file = migrateWithPath(path, data);
        if (!file.error.isEmpty())
            result.problems.append(QFileInfo(path).fileName() + QStringLiteral(": ") + file.error);
        result.clients.append(file.value);
    };
    if (settings.boolForKey(multipleAccountsKey)) {
        qCInfo(lcMigration) << "multi-client installation in" << folder;
        const auto accounts = readAccountsList(QDir(folder).filePath(accountsListName));
        if (!accounts)
            return result;
        for (const QVariantMap &entry : *accounts) {
            MasterData data;
            data.company = textOr(entry.value(QStringLiteral("firma")), QStringLiteral("Neue Firma"));
            data.taxNumber = textOr(entry.value(QStringLiteral("steuernummer")), QString());
            data.elsterNumber = textOr(entry.value(QStringLiteral("elster")), QString());
            const QVariant kind = entry.value(QStringLiteral("art"));
            data.taxationKind = kind.isValid() ? Value::fromInteger(kind.toLongLong())
                                               : Value::fromInt(1);
            // The two-argument arg() fills both places in one pass, so a "%2" in the folder's name
            // is not replaced. Folder "/data" and pfad 3 give "/data/3_Kolvar_Multiple.mdb".
            const QString path = QStringLiteral("%1/%2_Kolvar_Multiple.mdb")
                                     .arg(folder, entry.value(QStringLiteral("pfad")).toString());
            migrate(path, data);
        }
        return result;
    }
    qCInfo(lcMigration) << "single-client installation in" << folder;
    MasterData data;
    // The stored type decides: text stays text, a double or float becomes a double, and the rest
    // goes through toLongLong(), so a stored true becomes 1. A missing key gives the fallback,
    // which is the default already in `data`.
    auto setting = [&](const char *key, const Value &fallback) {
        const QVariant value = settings.valueForKey(QString::fromLatin1(key));
        if (!value.isValid())
            return fallback;
        if (value.typeId() == QMetaType::QString)
            return Value::text(value.toString());
        return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float
                   ? Value::fromDouble(value.toDouble())
                   : Value::fromInteger(value.toLongLong());
    };
    data.company = setting("prefsCompany", data.company);
    data.taxNumber = setting("prefsTaxID", data.taxNumber);
    data.elsterNumber = setting("prefsELSTERID", data.elsterNumber);
    data.taxationKind = setting("prefsUseTaxesGlobal", data.taxationKind);
    migrate(QDir(folder).filePath(singleFileName), data);
    return result;
}

} // namespace Migration
