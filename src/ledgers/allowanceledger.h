#pragma once

#include "ledgers/ledgerprint.h"
#include "model/allowance.h"
#include "model/item.h"
#include "model/thelist.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <utility>

class ListController;
class Settings;
struct VatRates;

// The depreciation assets: settings keys, messages, the calculation of the add sheet, the
// compensation account and entries, and the list's print and CSV.
namespace AllowanceLedger {

namespace Keys {
inline const QString setupDone = QStringLiteral("isFirstAllowanceSetupDone");
inline const QString years = QStringLiteral("selectedAFATag");
inline const QString yearSplit = QStringLiteral("allowanceYearSplit");
inline const QString comment = QStringLiteral("allowanceCommentField");
inline const QString compensation = QStringLiteral("allowanceCompensationBOOL");
} // namespace Keys

namespace Messages {
inline const QString error = QStringLiteral("Fehler!");
inline const QString noChart = QStringLiteral(
    "Abschreibungen funktionieren nur, wenn auch mit einem Kontenrahmen gearbeitet wird. Dieser "
    "darf dann auch nicht nachträglich wieder gelöscht oder aus ihm das Konto ZZ 9999 entfernt "
    "werden. Andernfalls stimmt der Bericht Gewinnermittlung nicht mehr.");
inline const QString important = QStringLiteral("Wichtig!");
extern const QString note;
inline const QString warning = QStringLiteral("Warnung!");
inline const QString takenOverBefore = QStringLiteral(
    "Der Posten wurde schon einmal zu den Abschreibungen hinzugefügt. Bist du sicher, dass du "
    "dies erneut tun möchtest?");
inline const QString easy = QStringLiteral("Ruhig Brauner!");
inline const QString income = QStringLiteral(
    "Wie man aus einer Einnahme eine Abschreibung macht, musst du mir erst einmal erklären.");
inline const QString noYears = QStringLiteral("Bitte eine Abschreibungsdauer angeben.");
inline const QString deleteAsset = QStringLiteral(
    "Das Löschen von Abschreibungsposten kann nicht rückgängig gemacht werden. Möchtest du den "
    "ausgewählten Posten wirklich löschen?");
} // namespace Messages

inline const QString marker = QStringLiteral("isAllowance");
inline const QString compensationNumber = QStringLiteral("ZZ 9999");
inline const QString compensationAccountTitle = QStringLiteral("Ausgleich Abschreibung");

// The useful lives offered (tag = years, title = the asset's duePeriod) and the fourteen
// first-year rules (tag = the rule).
QList<std::pair<int, QString>> usefulLives();
QList<std::pair<int, QString>> firstYearRules();

// What the add sheet shows for an entry.
struct Calculation
{
    QString title;
    float netto = 0;
    float tax = 0;
    float rate = 0;
    float compensationAmount = 0;
    QDateTime endDate;
    qint64 rule = 0; // the first-year rule calculated with
};

// The sheet's values for the entry, a useful life of `years` and first-year rule `split`; a
// rule outside 1 to 14 keeps `previousCompensation`. Single precision as stored.
Calculation calculateVoid(const Item &entry, qint64 years, qint64 split,
                          float previousCompensation);

// Makes sure the client's chart holds the compensation account. Without any account the
// depreciation cannot work.
enum class SetUp { NoAccounts, Added, Present };
SetUp ensureCompensationAccount(ListController &accounts);

// Whether the entry may become an asset at all (income may not).
bool acceptsEntry(const Item &entry);

// Stores the asset made from the entry, with the sheet's last calculation (its first-year rule
// kept in the asset's spare `dauerTag`), and marks the entry.
AllowancePtr addAsset(ListController &assets, Item &entry, const Calculation &calculation,
                      const QString &comment, const QString &duePeriod);

// What the compensation entry is booked from, captured when the asset is added.
struct Compensation
{
    ThelistPtr period;
    QString title;
    Value date;
    float amount = 0;
};
// Appends the compensation entry to the captured period (not calculated: its amounts are
// written as they are).
ItemPtr createCompensationItem(const Compensation &compensation);

// An amount rounded to whole cents.
float wholeCents(float amount);

// The first-year rule the asset was added with; `fallback` for an asset that does not hold one
// (added by an older version).
qint64 firstYearRule(const Allowance &asset, qint64 fallback);

// The yearly depreciation entry's amount in whole cents for a booking in `bookingYear` (the
// year's title) under the asset's first-year rule (`split` when it holds none): the rounded
// yearly amount, and in the asset's last year, after a whole first year, what the compensation
// entry left after the years in between, where that differs by less than a cent per year of use.
float yearlyAmount(const Allowance &asset, const QString &bookingYear, qint64 split);

// Appends the asset's yearly depreciation entry to the period and calculates it as the entry
// window does.
ItemPtr createNewItemFromAllowance(Thelist &period, const Allowance &asset, const VatRates &rates,
                                   const QString &bookingYear = QString(), qint64 split = 13);

// --- Print and CSV -------------------------------------------------------------------------------
QString headHtml(const QString &company, const QString &taxID, const QDate &today);
QString columnHeaderHtml();
QString assetHtml(const Allowance &asset, qint64 number, bool unshortened);
LedgerPrint::Report report(const QList<RecordPtr> &assets, const Settings &settings,
                           const QDate &today);
QString csvText(const QList<RecordPtr> &assets);

} // namespace AllowanceLedger
