/*
 * Entries are edited in place in the period's list, and a session keeps enough of their earlier
 * state to decide later what to recalculate and what to put back. add() and open() both go through
 * begin(), which takes two snapshots: the full properties, used to detect and undo edits, and the
 * few inputs of the calculation, used to tell whether amounts are out of date. store(),
 * storeAndAdd() and leave() end in commit(), while cancel() and discard() undo the work instead.
 * Closing is begin() with no entry, so all session state is reset in one place. The free functions
 * ahead of the session hold no state and work on what they are passed.
 */
#include "entries/entrysession.h"

#include "attachments/attachmentstore.h"
#include "app/entrysettings.h"
#include "foundation/amountreader.h"
#include "model/model.h"
#include "model/recordkeys.h"
#include "platform/alerts.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"

#include <QDateTime>

namespace EntryRules {

// The order of the checks decides which message appears when several rules are broken: sum, then
// VAT rate, then VAT on zero, then title. A sum of 0 without VAT gets past the third rule and
// still needs a title.
QString validate(const Item &item, const QString &sumText, const VatRates &rates)
{
    const std::optional<float> sum = VatCalculation::parseSum(sumText);
    // Tested before the missing-sum rule, so that a number beyond the bound gets its own message
    // even if parseSum() yields nothing for it.
    if (AmountReader::read(sumText).tooLarge)
        return AmountReader::tooLargeText(EntryMessages::theSum);
    // Blank text is tested separately, so it is refused whatever parseSum() makes of it.
    if (sumText.trimmed().isEmpty() || !sum)
        return EntryMessages::missingSum;
    const bool withVat = item.boolValue(ItemKey::taxBool);
    const qint64 tag = item.integerValue(ItemKey::taxTag);
    if (withVat && (tag == 0 || rates.lacksRate(tag)))
        return EntryMessages::missingRate;
    if (withVat && *sum == 0.0f)
        return EntryMessages::vatOnZero;
    if (item.text(ItemKey::title).isEmpty())
        return EntryMessages::missingTitle;
    return QString();
}

void fillNewEntry(Item &item, const Thelist &period, const Year *year, const Settings &settings,
                  qint64 unixSeconds)
{
    item.setValue(ItemKey::parentTab, Value::text(period.text(ThelistKey::title)));
    item.setValue(ItemKey::parentYear,
                  Value::text(year ? year->text(YearKey::dateValue) : QString()));
    item.setValue(ItemKey::UUID, Value::text(QString::number(unixSeconds)));

    // The two branches exclude each other: with remembering switched on, the automatic VAT and tax
    // defaults are not consulted at all.
    if (settings.boolForKey(EntrySettings::alwaysRememberLastSettings)) {
        const auto takeOver = [&](const QString &key, const QString &setting) {
            // A setting that was never written leaves the entry's own value alone, whereas one
            // stored as empty text is copied.
            if (settings.contains(setting))
                item.setValue(key, Value::text(settings.stringForKey(setting)));
        };
        takeOver(ItemKey::group, EntrySettings::rememberGroup);
        takeOver(ItemKey::account, EntrySettings::rememberAccount);
        takeOver(ItemKey::accountNumber, EntrySettings::rememberAccountNumber);
        if (settings.boolForKey(EntrySettings::rememberTaxBool))
            item.setValue(ItemKey::taxBool, Value::fromBool(true));
        // A tag of 0 counts as nothing remembered and is not written; the same holds for the kind
        // below.
        if (const qint64 tag = settings.integerForKey(EntrySettings::rememberTaxTag))
            item.setValue(ItemKey::taxTag, Value::fromInt(qint32(tag)));
        if (const qint64 kind = settings.integerForKey(EntrySettings::rememberKind))
            item.setValue(ItemKey::kind, Value::fromInt(qint32(kind)));
        const QDateTime date = settings.valueForKey(EntrySettings::rememberDate).toDateTime();
        if (date.isValid())
            item.setValue(ItemKey::date, Value::date(date));
    } else {
        if (settings.boolForKey(EntrySettings::setVatAutomatically))
            item.setValue(ItemKey::taxBool, Value::fromBool(true));
        if (settings.boolForKey(EntrySettings::setTaxAutomatically))
            item.setValue(ItemKey::taxTag, Value::fromInt(1));
    }
    // Runs after either branch and so has the last word on the date. An invalid remembered date
    // becomes the current time here, while the branch above leaves the entry's date as it was.
    if (settings.boolForKey(EntrySettings::prefsRememberDate)) {
        const QDateTime date = settings.valueForKey(EntrySettings::rememberDate).toDateTime();
        item.setValue(ItemKey::date, date.isValid() ? Value::date(date) : Value::now());
    }
}

ItemPtr duplicateEntry(const ItemPtr &item)
{
    if (!item)
        return nullptr;
    // The markers are overwritten on the copy after duplication, so the original keeps its own.
    // They become empty text rather than being removed.
    ItemPtr copy = Model::duplicate(item);
    if (!copy)
        return nullptr;
    for (const QString &key : {ItemKey::misc7, ItemKey::misc8, ItemKey::misc9})
        copy->setValue(key, Value::text(QString()));
    return copy;
}

bool isEditable(const Item &item)
{
    return !item.text(ItemKey::title).startsWith(QStringLiteral("Ausgl. Abschr.")) &&
           !VatCalculation::isCompensation(item);
}

// True means that an entry was selected and the question was asked, not that something was
// deleted: declining also returns true.
bool removeSelected(ListController &items, const Thelist *period)
{
    if (!items.selectedObject())
        return false;
    bool confirmed;
    if (period && period->boolValue(ThelistKey::taxBool)) {
        // The two alerts list their buttons in opposite order. Here deleting is the second button,
        // in the plain question below it is the first, so each result must be compared with its
        // own constant.
        confirmed = Alerts::current().run("Achtung!",
                                          "Die übergeordnete Abrechnung wurde als zur "
                                          "Voranmeldung genutzt markiert. Bist du sicher, dass "
                                          "du dennoch diesen Posten löschen möchtest?",
                                          {"Abbrechen", "Löschen"}) == Alerts::SecondButton;
    } else {
        confirmed = Alerts::current().run("Posten löschen",
                                          "Diese Aktion kann nicht rückgängig gemacht werden. "
                                          "Möchtest du wirklich den ausgewählten Posten löschen?",
                                          {"Löschen", "Abbrechen"}) == Alerts::FirstButton;
    }
    if (confirmed)
        items.remove();
    return true;
}

} // namespace EntryRules

EntrySession::EntrySession(Settings &settings)
    : m_settings(settings)
{}

EntrySession::Inputs EntrySession::inputsOf(const Item &item)
{
    // The values are matched to the fields of Inputs by position, so the order here must follow
    // the declaration. The amount is narrowed to float, the type parseSum() delivers, so that sums
    // are compared at one precision.
    return {float(item.floatValue(ItemKey::amount)), item.integerValue(ItemKey::kind),
            item.boolValue(ItemKey::taxBool),        item.integerValue(ItemKey::taxTag),
            item.boolValue(ItemKey::unpaidBool),     item.text(ItemKey::accountNumber)};
}

void EntrySession::begin(const ItemPtr &item, bool isNew, const ThelistPtr &period)
{
    // Both snapshots are taken from the entry as it is at this moment, so whatever should count as
    // its starting state must be set before this call. The copy list is cleared without touching
    // files, which is how attachments of a stored entry survive.
    m_entry = item;
    m_isNew = isNew;
    m_period = isNew ? period : nullptr;
    m_calculatedFrom = item ? inputsOf(*item) : Inputs();
    m_opened = item ? item->properties() : Properties();
    m_kindChosen = !isNew;
    m_copies.clear();
}

const QStringList &EntrySession::windowKeys()
{
    // The fields, drawers and panes of the window, the kind, sum and account actions and the
    // amounts the calculation derives from them. The ledgers' marks (misc7 to misc9) and the
    // attachment (filePath) are given by other windows and are not among them.
    static const QStringList keys{
        ItemKey::title,
        ItemKey::misc1,
        ItemKey::number,
        ItemKey::date,
        ItemKey::group,
        ItemKey::comment,
        ItemKey::account,
        ItemKey::accountNumber,
        ItemKey::kind,
        ItemKey::amount,
        ItemKey::taxBool,
        ItemKey::taxTag,
        ItemKey::unpaidBool,
        ItemKey::customDatevData,
        ItemKey::customDatevAccount,
        ItemKey::customDatevKey,
        ItemKey::image,
        ItemKey::taxPerecent,
        ItemKey::taxFee,
        ItemKey::taxFeeGet,
        ItemKey::taxFeePay,
        ItemKey::incomeWith,
        ItemKey::incomeWithout,
        ItemKey::expenseWith,
        ItemKey::expenseWithout,
        ItemKey::finalAmount,
        ItemKey::finalAmountWith,
        ItemKey::finalAmountWithout,
        ItemKey::openWith,
        ItemKey::openWithout,
    };
    return keys;
}

// Needs an open entry; callers check m_entry first.
bool EntrySession::windowKeysChanged() const
{
    const Properties &now = m_entry->properties();
    for (const QString &key : windowKeys()) {
        // Presence is compared as well as value, so a key that was added or dropped counts as a
        // change even if both lookups give equal values.
        if (now.contains(key) != m_opened.contains(key) || !(now.value(key) == m_opened.value(key)))
            return true;
    }
    return false;
}

bool EntrySession::hasChanges(const QString &sumText) const
{
    if (!m_entry)
        return false;
    if (m_isNew)
        return !isUntouched(sumText);
    if (windowKeysChanged())
        return true;
    // A sum typed but not yet taken over: another number than the amount it was shown from.
    const Value amount = m_entry->value(ItemKey::amount);
    // Text that still matches the displayed amount is no edit, even when the stored amount has
    // finer digits than the field shows.
    if (sumText.trimmed() == VatCalculation::sumText(amount))
        return false;
    const std::optional<float> typed = VatCalculation::parseSum(sumText);
    // Blank or unreadable text counts as a change, since it no longer stands for the stored
    // amount. Another spelling of the same number does not.
    return !typed || sumText.trimmed().isEmpty() || *typed != float(amount.floatValue());
}

void EntrySession::noteAttachmentCopy(const RecordPtr &entry, const QString &storedPath)
{
    if (m_entry && m_isNew && entry == m_entry && !storedPath.isEmpty())
        m_copies.append(storedPath);
}

void EntrySession::removeCopies()
{
    // With no period or no list nothing can be linked, and every noted copy is removed.
    const RecordList<Item> items = m_period ? m_period->items() : nullptr;
    const AttachmentStore store(m_settings);
    for (const QString &copy : std::as_const(m_copies)) {
        // A copy another entry links to by now (a duplicate made meanwhile) is that entry's.
        const bool linked =
            items && std::any_of(items->begin(), items->end(), [&](const ItemPtr &item) {
                return item != m_entry && item->text(ItemKey::filePath) == copy;
            });
        if (!linked)
            store.removeCopy(copy);
    }
    m_copies.clear();
}

bool EntrySession::isUntouched(const QString &sumText) const
{
    return m_entry && m_isNew && sumText.trimmed().isEmpty() &&
           m_entry->properties() == m_opened;
}

Result<ItemPtr> EntrySession::add(const ThelistPtr &period, const YearPtr &year)
{
    if (!period)
        return Result<ItemPtr>::failure(EntryMessages::noPeriod);
    auto item = std::make_shared<Item>();
    // Defaults are filled in before begin() takes its snapshot. They therefore belong to the
    // starting state, and isUntouched() stays true until something else is changed.
    EntryRules::fillNewEntry(*item, *period, year.get(), m_settings,
                             QDateTime::currentSecsSinceEpoch());
    RecordList<Item> items = period->items();
    // A period may have no list yet. The list is fetched again after being set, so the append goes
    // to the one the period really holds.
    if (!items) {
        period->setItems(makeList<Item>());
        items = period->items();
    }
    items->append(item);
    RecordEvents::listChanged(items);
    begin(item, true, period);
    // Must follow begin(), which marks the kind of a new entry as not chosen. A remembered kind of
    // 2, for example, was already copied by fillNewEntry() and counts as chosen; 0 leaves the
    // choice open.
    m_kindChosen = m_settings.boolForKey(EntrySettings::alwaysRememberLastSettings) &&
                   m_settings.integerForKey(EntrySettings::rememberKind) != 0;
    return Result<ItemPtr>::success(item);
}

void EntrySession::open(const ItemPtr &item)
{
    begin(item, false, nullptr);
}

QString EntrySession::sumToTake(const QString &sumText) const
{
    if (!m_entry || sumText.trimmed().isEmpty())
        return sumText;
    const Value amount = m_entry->value(ItemKey::amount);
    // If 12.345 is stored and the field shows it in cents, the untouched field yields the text of
    // 12.345. As soon as the text differs from what is displayed, the typed text is used.
    return sumText.trimmed() == VatCalculation::sumText(amount)
               ? VatCalculation::exactSumText(amount)
               : sumText;
}

// The amount is written first, so that a new sum shows up in the comparison of inputs below. For
// an old entry opened at 100, typing 120 makes the inputs differ and recalculates it; leaving 100
// keeps its derived amounts, even if the rates have changed since. Blank or unreadable text leaves
// the amount as it is.
void EntrySession::commit(const QString &shownSum, const VatRates &rates)
{
    if (!m_entry)
        return;
    const QString sumText = sumToTake(shownSum);
    if (const std::optional<float> sum = VatCalculation::parseSum(sumText);
        sum && !sumText.trimmed().isEmpty())
        m_entry->setValue(ItemKey::amount, Value::fromFloat(*sum));
    // Old entries keep the amounts of their rates unless what they were calculated from changed.
    if (m_isNew || inputsOf(*m_entry) != m_calculatedFrom)
        VatCalculation::calculateEntry(*m_entry, sumText, rates, m_settings);
    // Renewed even when nothing was calculated, so that the next commit compares against the state
    // just taken over.
    m_calculatedFrom = inputsOf(*m_entry);
}

QString EntrySession::refusal(const QString &sumText, const VatRates &rates) const
{
    if (!m_entry || VatCalculation::isCompensation(*m_entry))
        return QString();
    return m_kindChosen ? EntryRules::validate(*m_entry, sumText, rates)
                        : EntryMessages::missingSum;
}

QString EntrySession::dateQuestion(const std::optional<PeriodSpan> &span,
                                   bool onlyChangedDate) const
{
    if (!m_entry || !span || VatCalculation::isCompensation(*m_entry))
        return QString();
    const Value date = m_entry->value(ItemKey::date);
    // An entry opened without a date has none to compare with, so a date given since then is
    // checked against the span.
    if (onlyChangedDate && m_opened.contains(ItemKey::date) &&
        m_opened.value(ItemKey::date) == date)
        return QString();
    const std::optional<QDate> outside = span->dayOutside(date);
    return outside ? span->storeQuestion(*outside) : QString();
}

Result<void> EntrySession::store(const QString &sumText, const VatRates &rates)
{
    if (!m_entry)
        return Result<void>::success();
    // Compensation entries skip validation and calculation alike, so their amounts are left
    // untouched and the session just closes.
    if (!VatCalculation::isCompensation(*m_entry)) {
        // Checked before commit() writes anything: a refused entry keeps its amount, and the
        // session stays open for correction.
        const QString broken = refusal(sumText, rates);
        if (!broken.isEmpty())
            return Result<void>::failure(broken);
        commit(sumText, rates);
        m_settings.setBool(EntrySettings::firstItemSet, true);
        m_settings.setBool(EntrySettings::firstStepsDone, true);
    }
    close();
    return Result<void>::success();
}

Result<ItemPtr> EntrySession::storeAndAdd(const QString &sumText, const VatRates &rates,
                                          const ThelistPtr &period, const YearPtr &year)
{
    if (m_entry) {
        const QString broken = m_kindChosen ? EntryRules::validate(*m_entry, sumText, rates)
                                            : EntryMessages::missingSum;
        if (!broken.isEmpty())
            return Result<ItemPtr>::failure(broken);
        commit(sumText, rates);
    }
    // add() moves the session on to the new entry through begin(), which also forgets the noted
    // attachment copies, so the files of the entry just stored remain.
    return add(period, year);
}

// Neither validates nor closes: the session stays on this entry until open() replaces it.
void EntrySession::leave(const QString &sumText, const VatRates &rates)
{
    if (m_entry && !VatCalculation::isCompensation(*m_entry))
        commit(sumText, rates);
}

void EntrySession::cancel()
{
    if (m_entry && m_isNew && m_period) {
        const RecordList<Item> &items = m_period->items();
        // The change is announced only if the entry was really in the list.
        if (items && items->removeOne(m_entry))
            RecordEvents::listChanged(items);
        // Must come before close(), which clears both the list of copies and the period needed to
        // look for other links.
        removeCopies();
    }
    close();
}

void EntrySession::discard()
{
    if (m_entry && m_isNew) {
        cancel();
        return;
    }
    if (m_entry && windowKeysChanged())
        m_entry->setProperties(storedProperties());
    close();
}

// Starts from the current values and rolls back the window's keys alone. If the title was edited
// here while a ledger set misc7, the old title returns and misc7 keeps its new value. Keys the
// entry lacked when opened are removed rather than left empty.
Properties EntrySession::storedProperties() const
{
    Properties stored = m_entry->properties();
    for (const QString &key : windowKeys()) {
        if (!m_opened.contains(key))
            stored.remove(key);
        else if (!stored.contains(key) || !(stored.value(key) == m_opened.value(key)))
            stored.set(key, m_opened.value(key));
    }
    return stored;
}

std::function<void()> EntrySession::setAsideUnstored()
{
    if (!m_entry)
        return {};
    const ItemPtr entry = m_entry;
    if (m_isNew) {
        const RecordList<Item> items = m_period ? m_period->items() : nullptr;
        // The position is kept so that the entry returns to its old place instead of the end.
        const qsizetype at = items ? items->indexOf(entry) : -1;
        if (at < 0)
            return {};
        items->removeAt(at);
        // The position is capped at the list's present size: an entry taken from index 4 goes to
        // index 3 if only three remain. The function holds its own handles to list and entry, so
        // it still works if the session has moved on.
        return [items, entry, at] { items->insert(std::min(at, items->size()), entry); };
    }
    if (!windowKeysChanged())
        return {};
    // Copied before the entry is overwritten, as this is the only record of the unsaved edits.
    Properties live = entry->properties();
    entry->setProperties(storedProperties());
    return [entry, live = std::move(live)] { entry->setProperties(live); };
}

void EntrySession::chooseKind(int kind)
{
    if (!m_entry)
        return;
    m_entry->setValue(ItemKey::kind, Value::fromInt(kind));
    m_kindChosen = true;
}

void EntrySession::kindTaken()
{
    if (m_entry) {
        const qint64 kind = m_entry->integerValue(ItemKey::kind);
        // A kind once chosen stays chosen; 1 or 2 in the entry sets the flag, and any other value
        // leaves it as it was.
        m_kindChosen = m_kindChosen || kind == 1 || kind == 2;
    }
}

void EntrySession::close()
{
    begin(nullptr, false, nullptr);
}

VatCalculation::WindowState EntrySession::calculate(const QString &sumText, const VatRates &rates)
{
    if (!m_entry)
        return {};
    // A new entry without a chosen kind is not calculated: the kind it holds was never shown.
    if (!m_kindChosen)
        return {QString(), false, std::nullopt};
    // Unlike commit(), this calculates even when no input has changed, so an old entry gets
    // amounts at the rates passed in. The snapshot renewed afterwards keeps the next commit from
    // calculating again unless an input changes.
    const VatCalculation::WindowState state =
        VatCalculation::calculateEntry(*m_entry, sumToTake(sumText), rates, m_settings);
    m_calculatedFrom = inputsOf(*m_entry);
    return state;
}

// Only sets the tag; the amounts follow with the next calculate() or commit(), which sees the tag
// as a changed input.
bool EntrySession::changeTaxTag(int tag)
{
    if (!m_entry || !m_entry->boolValue(ItemKey::taxBool))
        return false;
    m_entry->setValue(ItemKey::taxTag, Value::fromInt(tag));
    return true;
}
