#pragma once

#include "platform/result.h"

#include "model/client.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// The database archive: a keyed archive whose root dictionary holds the clients under
// "clients2015" (files of the older layout under "clients"). The whole-database exchange archive
// has the same root.
namespace DatabaseArchive {

inline const QString rootKey = QStringLiteral("clients2015");
inline const QString olderRootKey = QStringLiteral("clients");

QByteArray encode(const QList<ClientPtr> &clients);
// Writes the archive to a device; false when a write failed.
bool write(const QList<ClientPtr> &clients, QIODevice *device);

// The clients, or why the data held no valid database.
using Decoded = Result<QList<ClientPtr>>;

// Accepts only a dictionary root whose "clients2015" (or else "clients") is an array of clients.
Decoded decode(const QByteArray &data);

} // namespace DatabaseArchive
