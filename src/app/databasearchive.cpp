/*
 * Turns a client list into the database archive and back. Both writers build the same dictionary
 * with one entry under rootKey, so a list read from the older key is stored under the newer one at
 * its next save. Decoding stops at the first check that fails and returns its German reason.
 */
#include "app/databasearchive.h"

#include "model/model.h"

namespace DatabaseArchive {

QByteArray encode(const QList<ClientPtr> &clients)
{
    return KeyedArchive::archive(
        ArchiveNode::fromDictionary({{rootKey, ArchiveNode::fromObjects(clients)}}));
}

bool write(const QList<ClientPtr> &clients, QIODevice *device)
{
    return KeyedArchive::archive(
        ArchiveNode::fromDictionary({{rootKey, ArchiveNode::fromObjects(clients)}}), device);
}

Decoded decode(const QByteArray &data)
{
    Decoded result;
    const KeyedArchive::Result archive = Model::unarchive(data);
    if (!archive.ok()) {
        result.error = archive.error;
        return result;
    }
    if (archive.value.type() != ArchiveNode::Type::Dictionary) {
        result.error = QStringLiteral("die Wurzel der Datei ist kein Wörterbuch");
        return result;
    }
    // The newer key wins when both are present. If its value is no client list, decoding fails
    // below without trying the older key.
    const QString key = archive.value.hasMember(rootKey) ? rootKey : olderRootKey;
    if (!archive.value.hasMember(key)) {
        result.error = QStringLiteral("die Datei enthält keine Mandanten");
        return result;
    }
    const auto clients = archive.value.member(key).listOf<Client>();
    if (!clients) {
        result.error = QStringLiteral("die Mandanten der Datei sind keine Mandantenliste");
        return result;
    }
    result.value = *clients;
    return result;
}

} // namespace DatabaseArchive
