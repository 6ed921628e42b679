#pragma once

#include "ledgers/ledgerprint.h"
#include "model/cashbook.h"
#include "model/cashbookitem.h"
#include "model/item.h"

#include <QDate>
#include <QString>
#include <optional>

class ListController;
class Settings;

// The cash book: its settings keys, messages and rules, each with its inputs given, so the
// controller only reads the sheets and shows the outcome.
namespace CashBookLedger {

namespace Keys {
inline const QString itemTitle = QStringLiteral("prefsAddCashBookItemTitle");
inline const QString itemBeleg = QStringLiteral("prefsAddCashBookItemBeleg");
inline const QString depositTitle = QStringLiteral("prefsKasseneinlageBezeichnung");
inline const QString depositSum = QStringLiteral("prefsKasseneinlageSumme");
inline const QString carryOver = QStringLiteral("prefsUebertragKassenbuch");
inline const QString carryOverSum = QStringLiteral("prefsUebertragKassenbuchSumme");
inline const QString carryOverTitle = QStringLiteral("prefsUebertragKassenbuchBezeichnung");
inline const QString company = QStringLiteral("prefsCompany");
inline const QString taxID = QStringLiteral("prefsTaxID");
inline const QString unshortened = QStringLiteral("prefsPrintUnshortened");
inline const QString printCurrency = QStringLiteral("prefsPrintCurrency");
inline const QString printFooter = QStringLiteral("printFooter");
} // namespace Keys

namespace Messages {
inline const QString noBook = QStringLiteral("Kein Kassenbuch angelegt!");
inline const QString noBookForTakeOver = QStringLiteral(
    "Um Posten direkt als Kassenbucheintrag zu übernehmen, muss ein Kassenbuch angelegt sein.");
inline const QString noBookForDeposit = QStringLiteral("Es muss ein Kassenbuch angelegt sein.");
inline const QString warning = QStringLiteral("Warnung!");
inline const QString takenOverBefore = QStringLiteral(
    "Der Posten wurde schon einmal in ein Kassenbuch übernommen. Bist du sicher, dass du dies "
    "erneut tun möchtest?");
inline const QString error = QStringLiteral("Fehler!");
inline const QString negativeBalance = QStringLiteral(
    "Diese Buchung ist so nicht möglich, da das Kassenbuch sonst einen negativen Kassenbestand "
    "aufweisen würde. Dies mag bei großen Firmen und Banken möglich sein - dir und mir bleibt "
    "dies leider verwehrt und ein \"Ich gleiche dies später einfach aus\" versteht Kolvar "
    "bewusst nicht.");
inline const QString deleteBook = QStringLiteral(
    "Das Löschen von ganzen Jahren wird nicht empfohlen. Bitte bedenke auch, dass du eigentlich "
    "bereits eingepflegte Posten unter Umständen erneut einzeln von Hand eintragen musst. "
    "Eventuell ist das Anlegen eines einzelnen Berichtigungseintrages die viel einfachere und "
    "sinnigere Lösung. Möchtest du das ausgewählte Jahr wirklich löschen?");
inline const QString deleteEntry = QStringLiteral(
    "Das Löschen von Einträgen wird nicht empfohlen. Bitte bedenke auch, dass du eigentlich "
    "bereits eingepflegte Posten unter Umständen erst löschen und dann erneut einzeln von Hand "
    "eintragen musst. Eventuell ist das Anlegen eines einzelnen Berichtigungseintrages die viel "
    "einfachere und sinnigere Lösung. Möchtest du den ausgewählten Eintrag wirklich löschen?");
// Filled with the day (dd.MM.yyyy) and the balance the book would have then.
inline const QString cannotDelete =
    QStringLiteral("Dieser Eintrag kann nicht gelöscht werden: Das Kassenbuch hätte am %1 einen "
                   "negativen Kassenbestand (%2).");
// The sheets' sum fields as an amount beyond the bound names them ("Der Übertrag ist zu groß: …").
inline const QString depositField = QStringLiteral("Die Summe");
inline const QString carryOverField = QStringLiteral("Der Übertrag");
inline const QString journalField = QStringLiteral("Die Summe des Postens");
// Filled with the day (dd.MM.yyyy) and the book's year.
inline const QString outsideYear =
    QStringLiteral("Das Datum %1 liegt nicht im Jahr %2 dieses Kassenbuchs.");
} // namespace Messages

// The marker a taken-over journal entry carries in misc9.
inline const QString marker = QStringLiteral("isKassenbuch");

// Orders the entries controller by number; equal numbers keep the order of adding.
void prepare(ListController &entries);

// The gross sum of a journal entry as the entry calculation reads it: a typed German text, or
// the number an import stored; 0 for a sum beyond the bound (takeOverRefusal() names it).
float journalAmount(const Item &entry);

// Whether a change of the balance keeps it at or above 0 (−0.001 for float arithmetic); a change
// that does not lower it always passes.
bool keepsBalance(float balance, float change);
// Whether a book holding `balance` at its end can take the entry over: an expense takes its sum
// out, any other kind puts its sum in, so an expense or an income below 0 may not take the
// balance below 0. The days of the book's entries are checked by takeOverRefusal().
bool checkPossibillity(float balance, const Item &entry);
// What the journal entry changes in a cash book: its sum out for an expense, in otherwise.
float takeOverChange(const Item &entry);

// The year a book is titled with ("2025"); none for another title ("Kasse alt").
std::optional<int> bookYear(const QString &title);
// The first day of the year a book is titled with; of `today`'s year for another title.
QDate bookYearStart(const QString &title, const QDate &today);
// `today` moved into the book's year (29 February to the 28th where the year lacks it); `today`
// itself for a book without a year.
QDate dayInBookYear(const QString &title, const QDate &today);
// The alert text when the book, titled by a year, cannot take an entry of `day`; empty when it
// can (an undated entry too).
QString yearRefusal(const Cashbook &book, const QDate &day);

// The first place from a change on at which the book would hold less than nothing (below
// −0.001), with the day and the balance there.
struct Shortfall
{
    QDate day;
    double balance = 0;
};

// The running balance of the book goes through its entries in the order of their days, one day's
// entries by number and then in the order of adding; it ends at the book's `kassenbestand`, so a
// book whose entries do not explain its whole balance (an older book) has the rest from the
// start. A change that lowers the balance must leave it at 0 or above on every day from its own
// day on.
//
// The shortfall a new entry of `day` putting `change` into the book would cause (it comes after
// the day's entries there already); none for a change that does not lower the balance.
std::optional<Shortfall> shortfall(const Cashbook &book, const QDate &day, float change);
// The shortfall taking `entry` out of the book would cause; none when it puts nothing in.
std::optional<Shortfall> shortfallWithout(const Cashbook &book, const CashBookItem &entry);
// The alert text of a deletion refused for the shortfall.
QString deletionRefusal(const Shortfall &shortfall);

// What stops the take-over of the journal entry into the book: the alert text of a sum beyond
// the bound, of the year or of the negative balance; empty when it may go ahead.
QString takeOverRefusal(const Cashbook &book, const Item &journal);
// The same for a deposit (a withdrawal when below 0) of `sum` on `day`.
QString depositRefusal(const Cashbook &book, float sum, const QDate &day);

// Takes the journal entry over into `book`, whose entries `entries` shows: checks it again (null,
// nothing changed, when refused), marks the entry and adds the cash-book entry with the given
// description, receipt and account.
CashBookItemPtr takeOver(ListController &entries, Cashbook &book, Item &journal,
                         const QString &title, const QString &beleg, const QString &konto);

// A cash deposit into `book` on `day`; null and nothing changed when refused (see
// depositRefusal).
CashBookItemPtr addDeposit(ListController &entries, Cashbook &book, const QString &description,
                           float sum, const QDate &day = QDate::currentDate());

// A new book of the given title, selected, with a carry-over entry when a sum is given, dated
// the first day of the book's year.
CashbookPtr addCashBook(ListController &books, ListController &entries, const QString &title,
                        std::optional<float> carryOver, const QString &description);

// Removes the entry from the book and gives back to the balance what the entry took from it.
// False, nothing changed, when the entry is not the book's or taking it out would leave a
// shortfall (see shortfallWithout).
bool deleteEntry(ListController &entries, Cashbook &book, const CashBookItemPtr &entry);

// --- Print ---------------------------------------------------------------------------------------
// The currency of the head: the chosen title, its HTML entity for €, £, ¥ and ¤.
QString currencyText(const QString &title);
QString headHtml(const Cashbook &book, const QString &company, const QString &taxID,
                 const QDate &today, const QString &currency);
QString columnHeaderHtml();
// One entry's block; `bestand` is the running balance, updated by the entry.
QString itemHTMLStringFromItem(const CashBookItem &item, qint64 number, double &bestand,
                               bool unshortened);
// The text "printFooter" holds while the book prints.
QString printFooter(const QString &company, const QString &title);
// The entries in the order of the running balance: by day (undated ones first), one day's by
// number, then in the order given (the book's order of adding).
QList<RecordPtr> printOrder(const QList<RecordPtr> &entries);
// The whole print of the book's entries (given in the order of adding), in the order of the
// running balance, which starts at 0.
LedgerPrint::Report report(const Cashbook &book, const QList<RecordPtr> &entries,
                           const Settings &settings, const QDate &today,
                           const QString &currency);

// --- CSV -----------------------------------------------------------------------------------------
QString theCSVReplacedStringFromString(const QString &text);
// The file text of the entries, in the order given (not yet cleaned at its ends).
QString csvText(const QList<RecordPtr> &entries);

} // namespace CashBookLedger
