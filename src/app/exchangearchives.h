#pragma once

#include "platform/result.h"

#include "model/account.h"
#include "model/client.h"
#include "model/thelist.h"
#include "model/year.h"

#include <QByteArray>
#include <QString>

// The exchange archives: keyed archives of one client (kvdbc), the whole database (kvdb2015),
// one year (kvdby), one period (kvdbt) or one client's accounts (kmdb). Readers check the root
// and the classes before anything is handed on, so a wrong or damaged file never reaches the
// database.
namespace ExchangeArchives {

inline const QString yearRootKey = QStringLiteral("year2015");
inline const QString accountsRootKey = QStringLiteral("accounts");
inline const QString pikkoRootKey = QStringLiteral("mclients_Kolvar");

QByteArray encodeClient(const ClientPtr &client);
QByteArray encodeDatabase(const QList<ClientPtr> &clients);
QByteArray encodeYear(const YearPtr &year);
QByteArray encodePeriod(const ThelistPtr &period);
QByteArray encodeAccounts(const QList<AccountPtr> &accounts);

// The error texts are German, for an alert.
template<typename T> using Read = Result<T>;

Read<ClientPtr> readClient(const QString &path);
// The whole database: the root's "clients2015".
Read<QList<ClientPtr>> readDatabase(const QString &path);
// A database archive of the older layout: the root's "clients", or "clients2015" when the file
// is of the current layout.
Read<QList<ClientPtr>> readOlderDatabase(const QString &path);
// The sibling edition's database: the root's "mclients_Kolvar".
Read<QList<ClientPtr>> readPikkoDatabase(const QString &path);
Read<YearPtr> readYear(const QString &path);
Read<ThelistPtr> readPeriod(const QString &path);
Read<QList<AccountPtr>> readAccounts(const QString &path);
// The same from bytes already read (the charts of accounts are resources).
Read<QList<AccountPtr>> accountsFromData(const QByteArray &data, const QString &name);

// Writes a file atomically; the German error text on failure.
QString writeFile(const QString &path, const QByteArray &data);
// The same for a file only the user may read (a safety copy of the database).
QString writeOwnerFile(const QString &path, const QByteArray &data);
// The same for the archive of a year or a period, streamed into the file as it is made: a year
// of 100,000 entries is never held in memory as a whole.
QString writeYear(const QString &path, const YearPtr &year);
QString writePeriod(const QString &path, const ThelistPtr &period);

} // namespace ExchangeArchives
