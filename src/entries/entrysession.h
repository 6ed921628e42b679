#pragma once

#include "entries/periodspan.h"
#include "entries/vatcalculation.h"
#include "model/item.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <functional>

class ListController;
class Settings;

// The messages of the entry window.
namespace EntryMessages {
inline const QString errorTitle = QStringLiteral("Fehler!");
inline const QString noPeriod = QStringLiteral("Du musst erst eine Abrechnung anlegen.");
inline const QString missingSum = QStringLiteral(
    "Posten ist unvollständig ausgefüllt. Bitte Summe angeben. Dazu musst du vorher angeben "
    "haben, ob der Posten eine Ausgabe oder eine Einnahme ist.");
// The sum field, as a sum beyond the bound is refused ("Die Summe ist zu groß: …").
inline const QString theSum = QStringLiteral("Die Summe");
inline const QString missingRate =
    QStringLiteral("Posten ist unvollständig ausgefüllt. Bitte Steuersatz angeben.");
inline const QString vatOnZero =
    QStringLiteral("Steuern auf eine Null zu berechnen macht nicht wirklich Sinn.");
inline const QString missingTitle =
    QStringLiteral("Posten ist unvollständig ausgefüllt. Bitte Bezeichnung angeben.");
inline const QString noEntrySelected = QStringLiteral("Kein Posten ausgewählt.");
inline const QString compensationTitle = QStringLiteral("Sorry!");
inline const QString compensationNotEditable = QStringLiteral(
    "Ausgleichsposten für Abschreibungen können nicht bearbeitet werden, da diese intern anders "
    "berechnet werden als normale Posten.");
inline const QString pointlessRate =
    QStringLiteral("Bei dem ausgewählten Steuersatz ist die Aktion überflüssig.");
} // namespace EntryMessages

// The rules of storing and creating entries, each with its inputs given.
namespace EntryRules {

// The message of the first rule the entry breaks, or an empty text: a sum that is missing or no
// number, a VAT entry without a tag or with a tag whose rate is not configured, VAT on a sum of
// 0, no title.
QString validate(const Item &item, const QString &sumText, const VatRates &rates);

// Fills a new entry of `period` (in `year`) with its references, identifier and the remembered
// or automatic defaults of the settings.
void fillNewEntry(Item &item, const Thelist &period, const Year *year, const Settings &settings,
                  qint64 unixSeconds);

// A copy of the entry with exactly its keys, except the cash-book, inventory and depreciation
// markers (misc7 to misc9), which belong to the original alone.
ItemPtr duplicateEntry(const ItemPtr &item);

// Whether an entry may be opened for editing (compensation entries may not).
bool isEditable(const Item &item);

// Removes the selected entries of `items` after the user confirms, more insistently when the
// period was used for a VAT return. False when no entry is selected (the caller beeps).
bool removeSelected(ListController &items, const Thelist *period);

} // namespace EntryRules

// One entry open in the entry window, from opening to storing or cancelling. The window edits
// the entry itself; the session remembers what the amounts were calculated from, so storing or
// leaving an unchanged entry keeps amounts calculated at earlier rates.
class EntrySession
{
public:
    explicit EntrySession(Settings &settings);

    ItemPtr entry() const { return m_entry; }
    bool isOpen() const { return bool(m_entry); }
    bool isNew() const { return m_isNew; }
    // The period a new entry was made in (whatever is selected by now); null for an edited one.
    ThelistPtr period() const { return m_period; }
    // Whether the entry's kind was chosen: always for an entry opened, for a new one once a kind
    // action, a remembered kind, an account or a template with a kind gave it one. Until then
    // the sum cannot be typed and nothing is calculated.
    bool isKindChosen() const { return m_kindChosen; }
    // Whether nothing was typed into a new entry since it was made (and its sum field is empty).
    bool isUntouched(const QString &sumText) const;

    // Creates a new entry at the end of the period's entries and opens it. Fails without a period.
    Result<ItemPtr> add(const ThelistPtr &period, const YearPtr &year);
    // Opens an existing entry; nothing is calculated.
    void open(const ItemPtr &item);

    // The message of the first rule the open entry breaks with the sum field's text, as store()
    // would refuse it; empty when it may be stored.
    QString refusal(const QString &sumText, const VatRates &rates) const;
    // The question before the open entry is stored in a period covering `span`: its date lies
    // outside. Empty when it lies inside, the period has no span, the entry has no date, or
    // (`onlyChangedDate`) the date is still the one it was opened with.
    QString dateQuestion(const std::optional<PeriodSpan> &span, bool onlyChangedDate) const;

    // Validates the open entry with the sum field's text, takes the sum over, calculates the
    // entry when it is new or its inputs changed, and closes the session. The first stored entry
    // completes the first steps.
    Result<void> store(const QString &sumText, const VatRates &rates);
    // Stores the open entry as store() does, then creates the next one in the period.
    Result<ItemPtr> storeAndAdd(const QString &sumText, const VatRates &rates,
                                const ThelistPtr &period, const YearPtr &year);
    // Leaves the open entry for a neighbour: the sum typed is taken over and the entry left is
    // calculated when its inputs changed. Then open() the neighbour.
    void leave(const QString &sumText, const VatRates &rates);
    // Removes the entry add() created from its period (whatever is selected by now) and closes.
    void cancel();
    // Ends the session as the window's close button does: a new entry is removed as cancel()
    // does, an edited one gets back the values of the window's keys that changed since it was
    // opened. What other windows wrote meanwhile (a ledger's mark, an attachment) stays.
    void discard();
    // Whether the window holds work that leaving it would lose: a new entry typed into, an
    // edited one whose window keys or sum field differ from what it was opened with.
    bool hasChanges(const QString &sumText) const;
    // A file was copied into the documents folder for `entry` at `storedPath`. While `entry` is
    // the open new entry, cancelling it removes that copy again; once stored, it stays.
    void noteAttachmentCopy(const RecordPtr &entry, const QString &storedPath);
    // The keys the entry window and its calculation write; discard() puts back only these.
    static const QStringList &windowKeys();
    // Sets the open entry's kind (1 expense, 2 income) as the kind buttons and the switch do.
    void chooseKind(int kind);
    // The kind now in the entry counts as chosen (an account or a template gave it one).
    void kindTaken();
    // Ends the session without changes (window closed otherwise).
    void close();
    // For a save about to capture the data tree: puts the open entry into the state it was last
    // stored in — an edited entry gets back the values of the window's keys it was opened with
    // (what other windows wrote meanwhile stays), a new entry never stored leaves its period.
    // The call returned puts the window's work back; it is empty when nothing was set aside.
    // Nothing is announced either way: the caller captures and restores in one go.
    std::function<void()> setAsideUnstored();

    // Calculates the open entry now (its kind or VAT settings were just changed).
    VatCalculation::WindowState calculate(const QString &sumText, const VatRates &rates);
    // Sets the open entry's tag when it has VAT; false (nothing changed) otherwise.
    bool changeTaxTag(int tag);

private:
    struct Inputs
    {
        float sum = 0;
        qint64 kind = 0;
        bool withVat = false;
        qint64 tag = 0;
        bool unpaid = false;
        QString accountNumber;
        bool operator==(const Inputs &) const = default;
    };
    static Inputs inputsOf(const Item &item);
    void commit(const QString &sumText, const VatRates &rates);
    // The text the sum is taken from: the stored amount's own digits while the field shows that
    // amount in cents, so an amount with finer digits is not rounded by being shown.
    QString sumToTake(const QString &sumText) const;
    void begin(const ItemPtr &item, bool isNew, const ThelistPtr &period);
    bool windowKeysChanged() const;
    // The open entry's values with the window's keys as they were when it was opened.
    Properties storedProperties() const;
    // Removes the attachment copies of the cancelled new entry that no entry left refers to.
    void removeCopies();

    Settings &m_settings;
    ItemPtr m_entry;
    ThelistPtr m_period; // the period of a new entry
    bool m_isNew = false;
    Inputs m_calculatedFrom;
    Properties m_opened; // every value the entry had when it was opened or made
    QStringList m_copies; // attachment copies made for the open new entry
    bool m_kindChosen = false;
};
