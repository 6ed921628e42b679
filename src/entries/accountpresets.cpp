/*
 * Finds an account record by exact title or number and copies its values into an entry. The
 * lookups skip null records and return null without a match, so a caller checks the result before
 * handing the record to apply. That function writes title and number unconditionally, then the
 * tax, DATEV and kind values the account has switched on.
 */
#include "entries/accountpresets.h"

#include "model/item.h"
#include "model/recordkeys.h"

namespace AccountPresets {

namespace {

RecordPtr findBy(const QList<RecordPtr> &accounts, const QString &key, const QString &text)
{
    for (const RecordPtr &account : accounts)
        if (account && account->text(key) == text)
            return account;
    return nullptr;
}

} // namespace

RecordPtr findByTitle(const QList<RecordPtr> &accounts, const QString &title)
{
    return findBy(accounts, AccountKey::title, title);
}

RecordPtr findByNumber(const QList<RecordPtr> &accounts, const QString &number)
{
    // Without this check an empty search would match the first account that has no number.
    return number.isEmpty() ? nullptr : findBy(accounts, AccountKey::number, number);
}

std::optional<bool> apply(const Record &account, Item &item)
{
    item.setValue(ItemKey::account, Value::text(account.text(AccountKey::title)));
    item.setValue(ItemKey::accountNumber, Value::text(account.text(AccountKey::number)));
    if (account.boolValue(AccountKey::taxBOOL)) {
        item.setValue(ItemKey::taxBool, Value::fromBool(true));
        item.setValue(ItemKey::taxTag,
                      Value::fromInt(qint32(account.integerValue(AccountKey::taxTag))));
    }
    if (account.boolValue(AccountKey::datevBOOL)) {
        item.setValue(ItemKey::customDatevData, Value::fromBool(true));
        item.setValue(ItemKey::customDatevAccount,
                      Value::text(account.text(AccountKey::datevContaAccount)));
        item.setValue(ItemKey::customDatevKey,
                      Value::text(account.text(AccountKey::datevBookingKey)));
    }
    const qint64 kind = account.integerValue(AccountKey::itemKind);
    if (kind == 0)
        return std::nullopt;
    item.setValue(ItemKey::kind, Value::fromInt(qint32(kind)));
    // Kind 1 returns false and kind 2 true; another non-zero kind is still written to the entry
    // but gives the switch no new state.
    if (kind == 1 || kind == 2)
        return kind == 2;
    return std::nullopt;
}

} // namespace AccountPresets
