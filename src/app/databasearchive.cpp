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
        result.error = QStringLiteral("the root is not a dictionary");
        return result;
    }
    const QString key = archive.value.hasMember(rootKey) ? rootKey : olderRootKey;
    if (!archive.value.hasMember(key)) {
        result.error = QStringLiteral("the root holds no clients");
        return result;
    }
    const auto clients = archive.value.member(key).listOf<Client>();
    if (!clients) {
        result.error = QStringLiteral("the clients are not a list of clients");
        return result;
    }
    result.value = *clients;
    return result;
}

} // namespace DatabaseArchive
