#pragma once

#include "model/account.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Client;

// The charts of accounts shipped with the program (accounts exchange archives, see
// ExchangeArchives) and the accounts CSV.
namespace ChartsOfAccounts {

// The chart a control's tag chooses: 1 "SK03", 2 "SK04", 3 "SK07", every other tag "Minimal".
QString chartForTag(int tag);
// Where the chart lives among the program's resources (":/charts/SK03.kmdb").
QString resourcePath(const QString &chart);

struct Loaded
{
    QString chart;              // the chart's short name
    QList<AccountPtr> accounts; // new records, owned by nobody else
    QString error;              // German message for the user; empty when the chart was read
    QString detail;             // the technical reason, for the log
    bool ok() const { return error.isEmpty(); }
};

// Reads the chart the tag chooses. Every call decodes the file anew, so each caller gets
// account records of its own.
Loaded loadChart(int tag);
// Reads a chart from a file; `chart` names it in the messages.
Loaded loadChartFile(const QString &path, const QString &chart);
// The accounts of a chart's bytes (an accounts exchange archive).
Loaded decodeAccounts(const QByteArray &data, const QString &chart);

// Makes the chart's accounts the client's accounts when the chart was read; a chart that could
// not be read leaves the client's accounts as they are. Returns whether the accounts changed.
bool applyChart(Client &client, const Loaded &chart);

// One line per account in the order given: "number";"title" and a line feed, UTF-8 without a
// byte-order mark, passed through the text cleaner. A double quote inside a value is doubled so
// that the file stays readable as CSV; a text a spreadsheet would take for a formula gets a "'".
QByteArray accountsCSV(const QList<AccountPtr> &arranged);

struct WriteResult
{
    QString error;  // German message for the user; empty when the file was written
    QString detail; // the technical reason
    bool ok() const { return error.isEmpty(); }
};

// Writes the accounts CSV to the path, replacing an existing file only once the new one is
// complete.
WriteResult writeAccountsCSV(const QList<AccountPtr> &arranged, const QString &path);

} // namespace ChartsOfAccounts
