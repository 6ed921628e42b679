#pragma once

#include "export/entryvalues.h"
#include "export/exportlines.h"
#include "export/localetexts.h"

#include <QDateTime>
#include <QList>
#include <QString>

class Settings;

// The user's DATEV settings, read once per batch. A key that is set is used as it is, the empty
// text included; an unset key takes the value of the batch's defaults.
struct DatevSettings
{
    QString consultantNumber;
    QString clientNumber;
    QString accountLength = QStringLiteral("8");
    QString defaultAccount; // the contra account; unset leaves the field empty
    QString key1 = QStringLiteral("3");
    QString key2 = QStringLiteral("2");
    QString key3 = QStringLiteral("5");
    QString key1Expense = QStringLiteral("9");
    QString key2Expense = QStringLiteral("8");
    QString key3Expense = QStringLiteral("7");
    QString key4 = QStringLiteral("1");
    QString key5 = QStringLiteral("47");
    QString key6 = QStringLiteral("4");

    static DatevSettings fromSettings(const Settings &settings);
    // Both numbers are present (set and not empty): the batch may be written.
    bool hasNumbers() const { return !consultantNumber.isEmpty() && !clientNumber.isEmpty(); }
};

namespace DatevSettingsKey {
inline const QString consultantNumber = QStringLiteral("datevConsultantNumber");
inline const QString clientNumber = QStringLiteral("datevClientNumber");
inline const QString accountLength = QStringLiteral("prefsDefaultDATEVLenght");
inline const QString defaultAccount = QStringLiteral("prefsDefaultDATEVAccount");
inline const QString key1 = QStringLiteral("prefsDefaultDATEVKey1");
inline const QString key2 = QStringLiteral("prefsDefaultDATEVKey2");
inline const QString key3 = QStringLiteral("prefsDefaultDATEVKey3");
inline const QString key1Expense = QStringLiteral("prefsDefaultDATEVKey1EXPENSE");
inline const QString key2Expense = QStringLiteral("prefsDefaultDATEVKey2EXPENSE");
inline const QString key3Expense = QStringLiteral("prefsDefaultDATEVKey3EXPENSE");
inline const QString key4 = QStringLiteral("prefsDefaultDATEVKey4");
inline const QString key5 = QStringLiteral("prefsDefaultDATEVKey5");
inline const QString key6 = QStringLiteral("prefsDefaultDATEVKey6");
} // namespace DatevSettingsKey

// A DATEV EXTF booking batch ("Buchungsstapel", version 300, category 21, format version 2): a
// header of 26 fields, the 93 column titles and one row of 93 fields per entry, every line ended
// by CR LF, to be stored in ISO Latin-1. The period export and the year export write it.
namespace DatevBatch {

inline constexpr int headerFieldCount = 26;
inline constexpr int fieldCount = 93;

// DATEV's 93 column titles, separated by ";", without line end.
extern const QString titleLine;
// Whether the row field at 1-based `position` is written in quotes.
bool isQuotedField(int position);

// The alert shown when a number is missing; the batch is then not offered at all.
QString missingNumbersText();

// The entries in ascending date order; entries of the same moment keep their order.
QList<ItemPtr> sortedByDate(QList<ItemPtr> items);
// The booking key of an entry without its own DATEV data: by tax tag and by the sign of its
// gross amount.
QString bookingKey(const Item &item, const DatevSettings &settings);
QString bookingKey(const EntryValues &entry, const DatevSettings &settings);
// Header field 13: the year label followed by "0101" when it is a four-digit year, else the
// year of the first sorted entry (of `now` without entries).
QString financialYearStart(const QString &yearLabel, const QList<ItemPtr> &sorted,
                           const QDateTime &now);
QString headerLine(const DatevSettings &settings, const QString &yearLabel,
                   const QList<ItemPtr> &sorted, const QDateTime &now);
// One entry's row, with its CR LF. `days` makes the booking dates ("ddMM").
QString row(const Item &item, const DatevSettings &settings, LocalDayTexts &days);
QString row(const Item &item, const DatevSettings &settings);
// A row's fields 1 to 14; the empty rest is the same in every row.
QString rowStart(const Item &item, const DatevSettings &settings, LocalDayTexts &days);
QString rowStart(const EntryValues &entry, const DatevSettings &settings, LocalDayTexts &days);
// The booking dates of the rows.
LocalDayTexts bookingDays();
// The whole batch: header, titles and the rows of `items` sorted by date.
ExportLines build(const QList<ItemPtr> &items, const QString &yearLabel,
                  const DatevSettings &settings, const QDateTime &now);
// The same for entries kept in several lists (a year's periods), taken one list after the
// other without gathering them into one; null lists and entries are passed over.
ExportLines build(const QList<const QList<ItemPtr> *> &parts, const QString &yearLabel,
                  const DatevSettings &settings, const QDateTime &now);
// The batch is written beside the chosen file as "EXTF_" and its name; the chosen file itself
// is left alone.
QString targetPath(const QString &chosenPath);

// What DATEV refuses in the header fields the settings fill: the length of the account numbers
// (field 14) other than 4 to 8, a consultant number (field 11) other than 1001 to 9999999 and a
// client number (field 12) other than 1 to 99999, each in digits only. One paragraph per field,
// named as the settings name it; empty when the header passes.
QString headerRefusal(const DatevSettings &settings);

// The entries of one period with the period's name, for the check below.
struct NamedPart
{
    QString periodName;
    const QList<ItemPtr> *items = nullptr;
};

// What must be said before a batch is offered. DATEV reads the booking date as "ddMM" within
// the financial year of header field 13: an entry of another year would be booked in the wrong
// one, so such entries refuse the batch (`refusal`); so does an account, contra account, booking
// key that keeps anything but digits once formatted, and header fields DATEV refuses
// (`headerRefusal`), as DATEV refuses the whole file over them. Rows DATEV cannot book (no account, no contra account, a turnover of
// 0,00, an account whose length fits neither the account length nor a personal account of one
// digit more) and receipts cut to 11 characters (named with the receipt they then equal) only
// warn (`warning`); the user may go on.
struct Check
{
    QString refusal; // for "Fehler!": nothing may be written
    QString warning; // for "Hinweis!" with "Abbrechen" and "Trotzdem exportieren"
    bool isClean() const { return refusal.isEmpty() && warning.isEmpty(); }
};
Check check(const QList<NamedPart> &parts, const QString &yearLabel,
            const DatevSettings &settings, const QDateTime &now);

// The question when the batch's file exists already (an earlier period's batch, most often).
QString replaceQuestion(const QString &batchPath);

// Shows what the check found: the refusal as "Fehler!", the warning as "Hinweis!" with
// "Abbrechen" (default) and "Trotzdem exportieren". True when the batch may be written.
bool confirmCheck(const Check &found);
// True when nothing is at `batchPath`, or the user chose "Ersetzen" over "Abbrechen" (default).
bool mayReplace(const QString &batchPath);

} // namespace DatevBatch
