#pragma once

#include "entries/centshift.h"
#include "import/importmath.h"
#include "model/account.h"
#include "model/item.h"
#include "platform/record.h"
#include "platform/recordlistref.h"
#include "platform/result.h"

#include <QDateTime>
#include <QList>
#include <QVariant>
#include <optional>

// The invoice imports of GrandTotal and Lumo: checks of their export files, the preview entries
// built from them (income, not yet in any period), the date source for all rows, the account
// lookup and the VAT of each entry, and the check against entries already imported.
namespace InvoiceImport {

// Account and category chosen for all rows (the key is unset until the user chose).
struct Choice
{
    std::optional<QString> account;
    std::optional<QString> category;
};

enum class GrandTotalKind { PerInvoice, PerLine };
enum DateSource { NoDate = 0, DueDate = 1, PaidDate = 2, SentDate = 3 };

// The invoices of a GrandTotal file, checked, or its first fault.
Result<QVariantList> checkGrandTotal(const QVariant &root);
// The preview entries; refuses an invoice with a rate that is no configured rate, and, per
// invoice, an invoice whose lines differ in their rates. `shifted`, when given, receives the
// amounts read for the entries stored a cent off.
Result<QList<ItemPtr>> buildGrandTotal(const QVariantList &invoices, GrandTotalKind kind,
                                       const ConfiguredRates &rates, const Choice &choice,
                                       CentShift::Sources *shifted = nullptr);
// Dates from the invoice in each entry; the entries then forget their invoice. A payment date is
// refused, changing nothing, while any invoice is unpaid. A missing due or sending date gives `now`.
Result<void> applyGrandTotalDate(const QList<ItemPtr> &items, int source, const QDateTime &now);

Result<QVariantList> checkLumo(const QVariant &root);
Result<QList<ItemPtr>> buildLumo(const QVariantList &invoices, const ConfiguredRates &rates,
                                 const Choice &choice, CentShift::Sources *shifted = nullptr);
// The first paragraph of an address (ended by LF, CR, CR LF or U+2029).
QString firstParagraph(const QString &address);
// A payment date is refused while any invoice is not paid; a missing date refuses the choice.
// Either way no date changes.
Result<void> applyLumoDate(const QList<ItemPtr> &items, int source);

// Account title and number from the first account whose title equals the entry's account.
void lookUpAccounts(const QList<ItemPtr> &items, const RecordList<Account> &accounts);
// The VAT and amount fields of income entries from `amount`, `taxBool` and `taxPerecent`.
void computeVat(const QList<ItemPtr> &items);

// The preview without the entries whose GrandTotal identifier the period (all its entries)
// already holds, or which an earlier row of the preview carries; an empty identifier is new.
struct Split
{
    QList<ItemPtr> toAppend;
    QList<ItemPtr> skipped;
};
Split dropPresent(const QList<ItemPtr> &preview, const RecordListRef &period);

// By invoice number, character by character ("RE-10" before "RE-9"), stable.
void sortByNumber(QList<ItemPtr> &items);

} // namespace InvoiceImport
