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
#include "platform/scopedcnumericlocale.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <plist/plist.h>

Q_LOGGING_CATEGORY(lcMigration, "kolvar.migration")

namespace Migration {

namespace {

// Reads the list of clients of a multi-client installation: an array of dictionaries of texts
// and numbers. Anything else gives no list.
std::optional<QList<QVariantMap>> readAccountsList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    plist_t root = nullptr;
    if (data.startsWith("bplist")) {
        plist_from_bin(data.constData(), uint32_t(data.size()), &root);
    } else {
        const ScopedCNumericLocale numbers; // XML reals are read by strtod
        plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    }
    if (!root)
        return std::nullopt;
    std::optional<QList<QVariantMap>> result;
    if (plist_get_node_type(root) == PLIST_ARRAY) {
        result.emplace();
        const uint32_t count = plist_array_get_size(root);
        for (uint32_t i = 0; i < count; ++i) {
            plist_t entry = plist_array_get_item(root, i);
            QVariantMap map;
            if (plist_get_node_type(entry) == PLIST_DICT) {
                for (const char *key : {"pfad", "firma", "steuernummer", "elster", "art"}) {
                    plist_t value = plist_dict_get_item(entry, key);
                    if (!value)
                        continue;
                    switch (plist_get_node_type(value)) {
                    case PLIST_STRING: {
                        char *text = nullptr;
                        plist_get_string_val(value, &text);
                        map.insert(QString::fromLatin1(key), QString::fromUtf8(text));
                        free(text);
                        break;
                    }
                    case PLIST_UINT: {
                        uint64_t number = 0;
                        plist_get_uint_val(value, &number);
                        map.insert(QString::fromLatin1(key), qlonglong(number));
                        break;
                    }
                    case PLIST_REAL: {
                        double number = 0;
                        plist_get_real_val(value, &number);
                        map.insert(QString::fromLatin1(key), number);
                        break;
                    }
                    default:
                        break;
                    }
                }
            }
            result->append(map);
        }
    }
    plist_free(root);
    return result;
}

Value textOr(const QVariant &value, const QString &fallback)
{
    return Value::text(value.isValid() ? value.toString() : fallback);
}

template<class T>
void takeList(const ArchiveNode &root, const QString &key,
              void (Client::*setter)(const RecordList<T> &), Client &client)
{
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
    result.client = std::make_shared<Client>();
    Client &client = *result.client;
    client.setValue(QStringLiteral("company"), masterData.company);
    client.setValue(QStringLiteral("taxNumber"), masterData.taxNumber);
    client.setValue(QStringLiteral("elsterNumber"), masterData.elsterNumber);
    client.setValue(QStringLiteral("taxationKind"), masterData.taxationKind);

    QFile file(path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const KeyedArchive::Result archive = Model::unarchive(file.readAll());
    if (!archive.ok() || archive.root.type() != ArchiveNode::Type::Dictionary) {
        result.error = archive.ok() ? QStringLiteral("the root is not a dictionary") : archive.error;
        qCWarning(lcMigration) << "not migrated:" << path << result.error;
        return result;
    }
    const ArchiveNode &root = archive.root;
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
    if (!settings.boolForKey(setupDoneKey)) {
        qCInfo(lcMigration) << "new installation: one new client";
        result.clients.append(migrateWithPath(QString(), MasterData()).client);
        return result;
    }
    QString folder;
    if (settings.boolForKey(StoragePaths::useCustomLocationKey)) {
        folder = settings.stringForKey(StoragePaths::customLocationPathKey);
    } else {
        folder = StoragePaths::defaultDataFolder();
        QDir().mkpath(folder);
    }
    auto migrate = [&](const QString &path, const MasterData &data) {
        FileResult file = migrateWithPath(path, data);
        if (!file.error.isEmpty())
            result.problems.append(QFileInfo(path).fileName() + QStringLiteral(": ") + file.error);
        result.clients.append(file.client);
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
            const QString path = QStringLiteral("%1/%2_Kolvar_Multiple.mdb")
                                     .arg(folder, entry.value(QStringLiteral("pfad")).toString());
            migrate(path, data);
        }
        return result;
    }
    qCInfo(lcMigration) << "single-client installation in" << folder;
    MasterData data;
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
