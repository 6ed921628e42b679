// Builds a chart of accounts (an accounts exchange archive) from its readable source: a UTF-8 text
// with one account per line,
//
//   number;title;taxBOOL;taxTag;itemKind;datevBOOL;datevContaAccount;datevBookingKey
//
// after a header line with exactly these column names. Empty lines and lines starting with '#'
// are skipped. The flags are 0 or 1, the tax tag 0 to 5 (0 exactly when there is no VAT preset),
// the kind 1 (expense) or 2 (income). Any fault stops the build with the line that holds it.
//
// Usage: kolvar_chartgen <source.csv> <chart.kmdb>

#include "app/exchangearchives.h"
#include "model/account.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace {

// The order is binding: the header must match this list cell for cell, and main() reads the cells
// by position. A new or moved column needs a change in both places.
const QStringList columns = {
    QStringLiteral("number"),
    QStringLiteral("title"),
    QStringLiteral("taxBOOL"),
    QStringLiteral("taxTag"),
    QStringLiteral("itemKind"),
    QStringLiteral("datevBOOL"),
    QStringLiteral("datevContaAccount"),
    QStringLiteral("datevBookingKey"),
};

void complain(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// An empty cell, "x", "1.5" and a value out of range all give nullopt, which keeps them apart from
// a valid 0; toInt() alone returns 0 on failure.
std::optional<int> number(const QString &text, int lowest, int highest)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// Fixed creation dates make the build reproducible when the packager asks for it.
std::optional<Value> creationDate()
{
    // An unset variable and one that is not a whole number are treated alike: no date is given,
    // and main() then leaves the key unset. Otherwise the value counts seconds since 1970, so
    // 86400 means 2 January 1970.
    const QByteArray epoch = qgetenv("SOURCE_DATE_EPOCH");
    if (epoch.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 seconds = epoch.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // UTC keeps the build machine's time zone out of the result.
    return Value::date(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
}

} // namespace

int main(int argc, char **argv)
{
    // Exit status 2 means wrong usage, 1 a fault in the source or in reading or writing, 0 a
    // written chart.
    if (argc != 3) {
        complain(QStringLiteral("usage: kolvar_chartgen <source.csv> <chart.kmdb>"));
        return 2;
    }
    const QString sourcePath = QString::fromLocal8Bit(argv[1]);
    const QString targetPath = QString::fromLocal8Bit(argv[2]);

    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        complain(sourcePath + QStringLiteral(": ") + source.errorString());
        return 1;
    }
    // A final newline yields one empty last entry, which the blank-line check below skips.
    const QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));

    const std::optional<Value> date = creationDate();
    QList<AccountPtr> accounts;
    QSet<QString> numbers;
    bool headerSeen = false;
    bool failed = false;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QString line = lines.at(index);
        // Must come before the header comparison: with Windows line ends the last column name
        // would otherwise carry a '\r' and not match.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only a '#' in the very first position makes a comment; with a space in front of it the
        // line is read as data.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Skipped lines are counted too, so the number matches the one an editor shows.
        const QString where =
            sourcePath + QLatin1Char(':') + QString::number(index + 1) + QStringLiteral(": ");
        const QStringList cells = line.split(QLatin1Char(';'));
        // The first line that is neither blank nor a comment has to be the header, without extra
        // spaces. A wrong one ends the run at once, since the meaning of the cells below would be
        // unknown.
        if (!headerSeen) {
            headerSeen = true;
            if (cells != columns) {
                complain(where + QStringLiteral("the header must be ") + columns.join(u';'));
                return 1;
            }
            continue;
        }
        // There is no quoting, so a semicolon inside a title makes nine cells and is refused here.
        // Empty cells at the end still count and need their separators.
        if (cells.size() != columns.size()) {
            complain(
                where +
                QStringLiteral("%1 columns instead of %2").arg(cells.size()).arg(columns.size()));
            failed = true;
            continue;
        }
        const QString accountNumber = cells.at(0).trimmed();
        const QString title = cells.at(1).trimmed();
        const auto taxFlag = number(cells.at(2).trimmed(), 0, 1);
        const auto taxTag = number(cells.at(3).trimmed(), 0, 5);
        const auto kind = number(cells.at(4).trimmed(), 1, 2);
        const auto datevFlag = number(cells.at(5).trimmed(), 0, 1);
        const QString contraAccount = cells.at(6).trimmed();
        const QString bookingKey = cells.at(7).trimmed();

        // Collects the faults of a line, and the loop goes on after a bad line, so one run reports
        // the whole source.
        QStringList faults;
        if (accountNumber.isEmpty())
            faults << QStringLiteral("no account number");
        else if (numbers.contains(accountNumber))
            faults << QStringLiteral("account number %1 appears twice").arg(accountNumber);
        if (title.isEmpty())
            faults << QStringLiteral("no title");
        if (!taxFlag)
            faults << QStringLiteral("taxBOOL must be 0 or 1");
        if (!taxTag)
            faults << QStringLiteral("taxTag must be 0 to 5");
        // Compared only when both cells were readable. Flag and tag 0 and 0 pass, as do 1 and 3; 1
        // and 0 or 0 and 2 are faults.
        if (taxFlag && taxTag && ((*taxFlag == 0) != (*taxTag == 0)))
            faults << QStringLiteral("taxTag must be 0 exactly when taxBOOL is 0");
        if (!kind)
            faults << QStringLiteral("itemKind must be 1 or 2");
        // The first branch catches an unreadable flag, so the later ones may dereference it. With
        // flag 1 the contra account is required and the booking key optional; with 0 both must be
        // empty.
        if (!datevFlag)
            faults << QStringLiteral("datevBOOL must be 0 or 1");
        else if (*datevFlag == 0 && !(contraAccount.isEmpty() && bookingKey.isEmpty()))
            faults << QStringLiteral("DATEV data without datevBOOL");
        else if (*datevFlag == 1 && contraAccount.isEmpty())
            faults << QStringLiteral("datevBOOL without a contra account");
        if (!faults.isEmpty()) {
            complain(where + faults.join(QStringLiteral("; ")));
            failed = true;
            continue;
        }
        // Only accepted lines register their number, so a repeat of a number from a rejected line
        // is not reported as a duplicate.
        numbers.insert(accountNumber);

        // Every key keeps the kind the record defines for it.
        auto account = std::make_shared<Account>();
        account->setValue(QStringLiteral("number"), Value::text(accountNumber));
        account->setValue(QStringLiteral("title"), Value::text(title));
        if (date)
            account->setValue(QStringLiteral("date"), *date);
        // The optionals are dereferenced unchecked from here on, because a missing value has added
        // a fault and left the loop body above.
        account->setValue(QStringLiteral("taxBOOL"), Value::fromBool(*taxFlag == 1));
        account->setValue(QStringLiteral("taxTag"), Value::fromInteger(*taxTag));
        account->setValue(QStringLiteral("datevBOOL"), Value::fromBool(*datevFlag == 1));
        account->setValue(QStringLiteral("datevContaAccount"), Value::text(contraAccount));
        account->setValue(QStringLiteral("datevBookingKey"), Value::text(bookingKey));
        account->setValue(QStringLiteral("itemKind"), Value::fromInteger(*kind));
        accounts.append(account);
    }
    if (!headerSeen) {
        complain(sourcePath + QStringLiteral(": no header line"));
        return 1;
    }
    // Comes before the target is opened, so a faulty source leaves an existing chart as it was.
    if (failed)
        return 1;
    if (accounts.isEmpty()) {
        complain(sourcePath + QStringLiteral(": no accounts"));
        return 1;
    }

    const QByteArray archive = ExchangeArchives::encodeAccounts(accounts);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). A failed open
    // or a short write ends the condition before that, and the old chart stays.
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly) || target.write(archive) != archive.size() ||
        !target.commit()) {
        complain(targetPath + QStringLiteral(": ") + target.errorString());
        return 1;
    }
    return 0;
}
