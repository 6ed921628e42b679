/*
 * Turns a control's tag into a bundled chart file, decodes it into account records and places them
 * in a client; in the other direction it turns accounts into CSV bytes and writes them. Reading
 * and applying are separate steps joined by Loaded, whose error text decides whether applyChart()
 * may replace anything. Failures travel as values with a German message for the user and a
 * technical detail, which is also logged.
 */
#include "app/chartsofaccounts.h"

#include "app/exchangearchives.h"
#include "app/textcleaning.h"
#include "foundation/spreadsheetsafe.h"
#include "model/client.h"
#include "platform/checkedwrite.h"
#include "platform/fileerrors.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChartsOfAccounts, "kolvar.accounts")

namespace ChartsOfAccounts {
namespace {

// The common exit for open, read and decode failures. It leaves the account list empty and always
// sets an error, so ok() is false and applyChart() will refuse the result.
Loaded failure(const QString &chart, const QString &detail)
{
    Loaded result;
    result.chart = chart;
    result.error = QStringLiteral("Der Kontenrahmen „%1“ konnte nicht gelesen werden. Die "
                                  "vorhandenen Konten bleiben unverändert.")
                       .arg(chart);
    result.detail = detail;
    qCWarning(lcChartsOfAccounts) << "chart" << chart << "unreadable:" << detail;
    return result;
}

// A value as the CSV shows it: texts as they are, with a "'" before what a spreadsheet would take
// for a formula, numbers in their plain form (an imported chart may hold an account number as a
// number).
QString csvText(const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Text:
        return SpreadsheetSafe::cell(value.toString(), Encodings::Encoding::Utf8);
    case Value::Kind::Bool:
    case Value::Kind::Int:
    case Value::Kind::Integer:
        return QString::number(value.integerValue());
    case Value::Kind::Float:
    case Value::Kind::Double:
        // The shortest form uses just the digits needed to read the same double back, so 0.1 stays
        // "0.1" without a tail of rounding digits.
        return QString::number(value.floatValue(), 'g', QLocale::FloatingPointShortest);
    default:
        return QString();
    }
}

// Wraps a value in quotes so that a semicolon or line break inside it does not split the record:
// Büro "Nord" becomes "Büro ""Nord""".
QString quoted(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

} // namespace

QString chartForTag(int tag)
{
    switch (tag) {
    case 1:
        return QStringLiteral("SK03");
    case 2:
        return QStringLiteral("SK04");
    case 3:
        return QStringLiteral("SK07");
    default:
        return QStringLiteral("Minimal");
    }
}

QString resourcePath(const QString &chart)
{
    return QStringLiteral(":/charts/") + chart + QStringLiteral(".kmdb");
}

Loaded loadChart(int tag)
{
    const QString chart = chartForTag(tag);
    qCInfo(lcChartsOfAccounts) << chart;
    return loadChartFile(resourcePath(chart), chart);
}

Loaded loadChartFile(const QString &path, const QString &chart)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(chart, path + QStringLiteral(": ")
                                  + FileErrors::reason(file, FileErrors::Access::Read));
    const QByteArray data = file.readAll();
    // readAll() returns whatever it got and reports no failure itself, so the file's error state
    // is checked before a partial chart can reach the decoder.
    if (file.error() != QFileDevice::NoError)
        return failure(chart, path + QStringLiteral(": ") + FileErrors::reason(file));
    return decodeAccounts(data, chart);
}

Loaded decodeAccounts(const QByteArray &data, const QString &chart)
{
    const auto read = ExchangeArchives::accountsFromData(data, chart);
    if (!read.ok())
        return failure(chart, read.error);
    Loaded result;
    result.chart = chart;
    result.accounts = read.value;
    return result;
}

// The check comes before setAccounts() because a failed chart has an empty list, which would
// otherwise wipe the client's accounts.
bool applyChart(Client &client, const Loaded &chart)
{
    if (!chart.ok())
        return false;
    client.setAccounts(makeList<Account>(chart.accounts));
    return true;
}

// An integer number 4400 with the title Erlöse gives the line "4400";"Erlöse". There is no header
// line, and an empty list starts from an empty text.
QByteArray accountsCSV(const QList<AccountPtr> &arranged)
{
    QString text;
    for (const AccountPtr &account : arranged) {
        text += quoted(csvText(account->value(QStringLiteral("number")))) + QLatin1Char(';') +
                quoted(csvText(account->value(QStringLiteral("title")))) + QLatin1Char('\n');
    }
    // Cleaning runs over the assembled text, so the quotes, semicolons and line feeds added above
    // pass through it as well.
    return TextCleaning::zapGremlinsInString(text).toUtf8();
}

WriteResult writeAccountsCSV(const QList<AccountPtr> &arranged, const QString &path)
{
    const QByteArray bytes = accountsCSV(arranged);
    // The bytes are complete before the target path is touched; an empty WriteResult stands for
    // success.
    const Result<void> written = CheckedWrite::write(path, bytes);
    if (written.ok())
        return {};
    WriteResult result;
    result.error = QStringLiteral("Die Datei „%1“ konnte nicht gesichert werden.")
                       .arg(QFileInfo(path).fileName());
    result.detail = written.error;
    qCWarning(lcChartsOfAccounts) << "accounts CSV not written to" << path << ":" << result.detail;
    return result;
}

} // namespace ChartsOfAccounts
