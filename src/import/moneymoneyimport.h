#pragma once

#include "entries/centshift.h"
#include "import/importmath.h"
#include "model/account.h"
#include "model/item.h"
#include "platform/result.h"

#include <QList>
#include <QVariant>

// The import of MoneyMoney's bank transactions: expenses and income without VAT in the preview,
// where the user may mark rows with VAT and a rate tag before they are appended.
namespace MoneyMoneyImport {

enum DateSource { BookingDate = 0, ValueDate = 1 };

// The transactions of a file (a dictionary whose `items` are dictionaries), or the first fault.
Result<QVariantList> check(const QVariant &root);
// The preview entries. `shifted`, when given, receives the amounts read for the entries stored a
// cent off.
QList<ItemPtr> build(const QVariantList &transactions, CentShift::Sources *shifted = nullptr);
// Value date for source 1, booking date for any other; a transaction lacking it refuses the
// choice and no date changes.
Result<void> applyDate(const QList<ItemPtr> &items, int source);
// Account title and number for entries whose account text is longer than one character.
void lookUpAccounts(const QList<ItemPtr> &items, const RecordList<Account> &accounts);
// The VAT and amount fields from kind, `taxBool` and `taxTag` at the configured rate of the tag.
// A row marked with VAT without a tag, or whose tag has no configured rate, refuses the import,
// changing nothing.
Result<void> computeVat(const QList<ItemPtr> &items, const ConfiguredRates &rates);

} // namespace MoneyMoneyImport
