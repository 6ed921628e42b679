#pragma once

#include "model/client.h"

#include <QFile>
#include <QStringList>

// Small helpers the database and archive tests share.
namespace AppTest {

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline ClientPtr clientNamed(const QString &company)
{
    auto client = std::make_shared<Client>();
    client->setValue(QStringLiteral("company"), Value::text(company));
    return client;
}

// The company names of the clients, in their order.
inline QStringList companies(const RecordList<Client> &clients)
{
    QStringList names;
    for (const ClientPtr &client : *clients)
        names.append(client->text(QStringLiteral("company")));
    return names;
}

} // namespace AppTest
