#pragma once

#include "platform/checkedwrite.h"
#include "platform/properties.h"
#include "platform/value.h"

#include <QList>

#include <QString>
#include <optional>

class Record;
class Settings;

// Texts shared by the three side ledgers: German amounts, dates, shortened print texts, CSV
// fields and the file write with its alert.
namespace LedgerText {

// Reads a fixed set of keys from many records, each record in one pass over its values: a
// long list's export would otherwise look every key up by its name.
class KeyReader
{
public:
    explicit KeyReader(const QStringList &keys);
    // Takes the values of the record; an absent key reads as no value.
    void read(const Record &record);
    const Value &operator[](qsizetype index) const { return *m_values.at(index); }

private:
    // The slot of each key by its id (−1: not read): a record's values find their slot without
    // comparing against every key read.
    QList<qint16> m_slotOfId;
    QList<const Value *> m_values;
};

// An amount in German notation with two decimals, "-" before a negative one: grouped
// ("1.234,56") or plain ("999,99"). Cents are rounded half away from zero from the double value,
// so a float amount prints as it reads; infinities and NaN print as "∞", "-∞" and "NaN".
QString amount(double value, bool grouped);
// The same, appended to `out`: a long file's fields without a text of their own each.
void appendAmount(QString &out, double value, bool grouped);
// The same as Latin-1 characters written backwards from `end` (at most amountLength of them);
// returns where they start, or null for a value that is no finite number of cents (NaN, ∞, too
// large), which appendAmount() writes.
constexpr int amountLength = 32;
char *writeAmount(char *end, double value, bool grouped);
// A stored list amount, grouped above 1000; empty for a record from an older database that lacks
// the amount.
QString storedAmount(const Value &stored);

// The calendar day of a stored date in local time; invalid for a value that is no date.
QDate localDay(const Value &date);

// The day of a stored date in local time: "dd.MM.yy" (short) or "dd.MM.yyyy" (medium); empty
// for a value that is no date.
QString shortDate(const Value &date);
void appendShortDate(QString &out, const Value &date);
QString mediumDate(const Value &date);
QString mediumDate(const QDate &date);

// A user text for print HTML: longer than `limit` characters it is cut to limit − 1 characters
// and " &hellip;" follows (unless `unshortened`); then escaped, so "<", "&" and quotes print as
// typed and the entity stays an entity.
QString printText(const QString &text, int limit, bool unshortened);

// One CSV field: the text in double quotes followed by a semicolon. `doubleQuotes` doubles a
// quote inside the value, so any reader keeps the field whole.
QString csvField(const QString &text, bool doubleQuotes = true);
// The same, appended to `out`.
void appendCsvField(QString &out, QStringView text, bool doubleQuotes = true);
// A field of the user's text: a "'" before a text a spreadsheet would take for a formula.
void appendCsvTextField(QString &out, QStringView text, bool doubleQuotes = true);

// A sum typed into a sheet (a text, or a number the settings store holds), taken in whole cents
// (AmountReader): a German number, empty or absent reads 0; a text that is no number, or an
// amount beyond 9.999.999,99 €, gives nothing.
std::optional<float> typedSum(const Settings &settings, const QString &key);
std::optional<float> typedSum(const QString &text);
// Whether the sum is a number beyond the bound: it is refused with an alert naming the field,
// where a text that is no number keeps the sheet's button off.
bool typedSumTooLarge(const QString &text);
bool typedSumTooLarge(const Settings &settings, const QString &key);

// Whether a marker field (misc7 … misc9) counts as set.
inline bool isMarked(const QString &marker)
{
    return marker.size() > 3;
}

// Writes the bytes atomically; on failure tells the user ("Fehler!", naming the file and the
// reason) and leaves an existing file as it was. Returns whether the file was written. A print
// kept in the program's own folder is the user's alone (CheckedWrite::Mode::OwnerOnly).
bool writeFile(const QString &path, const QByteArray &bytes,
               CheckedWrite::Mode mode = CheckedWrite::Mode::Umask);
// Asks for a CSV file in the save panel ("CSV Datei Exportieren", the name proposed) and writes
// the text there, cleaned at its two ends, in UTF-8. False when cancelled or not written.
bool exportCsv(const QString &text, const QString &proposedName);
// The file a ledger's print is kept in: the application-support folder, made when missing.
QString pdfPath(const QString &fileName);
// The text of the failure alert for `path`.
QString writeFailedText(const QString &path);

} // namespace LedgerText
