/*
 * Turns bookkeeping entries into a DATEV booking batch and judges beforehand whether DATEV would
 * take it. The settings are read once into a struct; build then makes a row per entry, orders the
 * rows by date and puts the header and column titles in front. A row is a start of 14 fields
 * followed by a constant tail, and the bare, quoted and account fields each have an append helper
 * that keeps separators and quotes from shifting the columns. check formats accounts and picks
 * booking keys with the same helpers, so it judges what the rows will hold, and sorts its findings
 * into refusals and warnings. confirmCheck and mayReplace put the questions to the user, and
 * neither check nor build calls them: the caller has to ask before it writes.
 */
#include "export/datevbatch.h"

#include "export/datevformatters.h"
#include "foundation/spreadsheetsafe.h"
#include "model/recordkeys.h"
#include "platform/alerts.h"
#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <algorithm>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcDatev, "kolvar.export.datev")

DatevSettings DatevSettings::fromSettings(const Settings &settings)
{
    DatevSettings result;
    // The default in `result` survives because a field is not touched unless its key exists. An
    // unset account length stays "8", while one stored as the empty text becomes empty and is
    // turned down later by headerRefusal.
    const auto read = [&settings](const QString &key, QString &field) {
        if (settings.contains(key))
            field = settings.stringForKey(key);
    };
    read(DatevSettingsKey::consultantNumber, result.consultantNumber);
    read(DatevSettingsKey::clientNumber, result.clientNumber);
    read(DatevSettingsKey::accountLength, result.accountLength);
    read(DatevSettingsKey::defaultAccount, result.defaultAccount);
    read(DatevSettingsKey::key1, result.key1);
    read(DatevSettingsKey::key2, result.key2);
    read(DatevSettingsKey::key3, result.key3);
    read(DatevSettingsKey::key1Expense, result.key1Expense);
    read(DatevSettingsKey::key2Expense, result.key2Expense);
    read(DatevSettingsKey::key3Expense, result.key3Expense);
    read(DatevSettingsKey::key4, result.key4);
    read(DatevSettingsKey::key5, result.key5);
    read(DatevSettingsKey::key6, result.key6);
    return result;
}

namespace DatevBatch {

// A title's place in this list is the field number used throughout: "Konto" is the seventh title
// and the seventh field rowStart writes. A title added or taken out here has to be matched by
// fieldCount, isQuotedField and the literals in rowStart, or values land under the wrong heading.
const QString titleLine = QStringLiteral(
    "Umsatz (ohne Soll/Haben-Kz);Soll/Haben-Kennzeichen;WKZ Umsatz;Kurs;Basis-Umsatz;"
    "WKZ Basis-Umsatz;Konto;Gegenkonto (ohne BU-Schlüssel);BU-Schlüssel;Belegdatum;Belegfeld 1;"
    "Belegfeld 2;Skonto;Buchungstext;Postensperre;Diverse Adressnummer;Geschäftspartnerbank;"
    "Sachverhalt;Zinssperre;Beleglink;Beleginfo - Art 1;Beleginfo - Inhalt 1;Beleginfo - Art 2;"
    "Beleginfo - Inhalt 2;Beleginfo - Art 3;Beleginfo - Inhalt 3;Beleginfo - Art 4;"
    "Beleginfo - Inhalt 4;Beleginfo - Art 5;Beleginfo - Inhalt 5;Beleginfo - Art 6;"
    "Beleginfo - Inhalt 6;Beleginfo - Art 7;Beleginfo - Inhalt 7;Beleginfo - Art 8;"
    "Beleginfo - Inhalt 8;KOST1 - Kostenstelle;KOST2 - Kostenstelle;Kost-Menge;"
    "EU-Land u. UStID;EU-Steuersatz;Abw. Versteuerungsart;Sachverhalt L+L;"
    "Funktionsergänzung L+L;BU 49 Hauptfunktionstyp;BU 49 Hauptfunktionsnummer;"
    "BU 49 Funktionsergänzung;Zusatzinformation - Art 1;Zusatzinformation- Inhalt 1;"
    "Zusatzinformation - Art 2;Zusatzinformation- Inhalt 2;Zusatzinformation - Art 3;"
    "Zusatzinformation- Inhalt 3;Zusatzinformation - Art 4;Zusatzinformation- Inhalt 4;"
    "Zusatzinformation - Art 5;Zusatzinformation- Inhalt 5;Zusatzinformation - Art 6;"
    "Zusatzinformation- Inhalt 6;Zusatzinformation - Art 7;Zusatzinformation- Inhalt 7;"
    "Zusatzinformation - Art 8;Zusatzinformation- Inhalt 8;Zusatzinformation - Art 9;"
    "Zusatzinformation- Inhalt 9;Zusatzinformation - Art 10;Zusatzinformation- Inhalt 10;"
    "Zusatzinformation - Art 11;Zusatzinformation- Inhalt 11;Zusatzinformation - Art 12;"
    "Zusatzinformation- Inhalt 12;Zusatzinformation - Art 13;Zusatzinformation- Inhalt 13;"
    "Zusatzinformation - Art 14;Zusatzinformation- Inhalt 14;Zusatzinformation - Art 15;"
    "Zusatzinformation- Inhalt 15;Zusatzinformation - Art 16;Zusatzinformation- Inhalt 16;"
    "Zusatzinformation - Art 17;Zusatzinformation- Inhalt 17;Zusatzinformation - Art 18;"
    "Zusatzinformation- Inhalt 18;Zusatzinformation - Art 19;Zusatzinformation- Inhalt 19;"
    "Zusatzinformation - Art 20;Zusatzinformation- Inhalt 20;Stück;Gewicht;Zahlweise;"
    "Forderungsart;Veranlagungsjahr;Zugeordnete Fälligkeit");

// makeEmptyTail asks this for fields 15 and up. The first 14 have their quotes written into
// rowStart's literals, so a change to one of those positions must be made in both places.
bool isQuotedField(int position)
{
    switch (position) {
    case 2: case 3: case 6: case 9: case 11: case 12: case 14: case 16: case 40: case 42: case 91:
        return true;
    default:
        return (position >= 20 && position <= 38) || (position >= 48 && position <= 87);
    }
}

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QString makeEmptyTail()
{
    QString text;
    // Each field brings its separator in front, so the tail joins directly onto field 14: position
    // 15 gives one ";", position 16 gives a ";" and an empty pair of quotes. Up to 93 that makes
    // 79 fields.
    for (int position = 15; position <= fieldCount; ++position)
        text.append(isQuotedField(position) ? QLatin1StringView(";\"\"") : QLatin1StringView(";"));
    text.append(QLatin1StringView("\r\n"));
    return text;
}

// Fields 15 to 93 are empty in every row: written once.
const QString &emptyTail()
{
    // A local static is initialised on the first call, and once only even if several threads
    // arrive together.
    static const QString tail = makeEmptyTail();
    return tail;
}

// What would split the row or shift its fields in a bare field.
bool breaksBareField(char16_t u)
{
    return u == u';' || u == u'"' || u < 0x20 || u == 0x7f;
}

// The unused encoding parameter is there to fit the callback SpreadsheetSafe::appendCell takes;
// the same goes for the other two "Cleaned" functions.
void appendBareCleaned(QString &out, QStringView text, Encodings::Encoding)
{
    for (const QChar c : text) {
        if (!breaksBareField(c.unicode()))
            out.append(c);
    }
}

// A field written bare (settings): what would split the row or shift its fields is left out, and
// a "'" goes before what a spreadsheet would take for a formula.
void appendBare(QString &out, const QString &text)
{
    SpreadsheetSafe::appendCell(out, text, Encodings::Encoding::Latin1, appendBareCleaned);
}

void appendQuoted(QString &out, QStringView text)
{
    out.append(QLatin1Char('"'));
    DatevFormatters::appendQuotedTextField(out, text);
    out.append(QLatin1Char('"'));
}

// A receipt field's text, its quotes doubled and line breaks made blanks; `buffer` is reused.
void appendQuotedReceipt(QString &out, QStringView text, QString &buffer)
{
    // The receipt is shaped first and its quotes are doubled afterwards. The other way round a
    // doubled quote would count as two characters towards the receipt's length, and a cut could
    // fall between them.
    buffer.clear();
    DatevFormatters::appendBelegFeld(buffer, text);
    DatevFormatters::appendQuotedTextField(out, buffer);
}

// An account field: formatted, then what would shift the fields left out.
void appendAccountCleaned(QString &out, QStringView text, Encodings::Encoding)
{
    // `out` may already hold earlier fields with their separators, so the cleaning must not reach
    // back before this point.
    const qsizetype start = out.size();
    DatevFormatters::appendKonto(out, text);
    // Going backwards keeps the indexes still to be visited valid after a removal. If the
    // formatter appended nothing, the loop starts below `start` and does not run.
    for (qsizetype i = out.size() - 1; i >= start; --i) {
        if (breaksBareField(out.at(i).unicode()))
            out.remove(i, 1);
    }
}

// Accounts stand bare; what is left of the text after the formatting is guarded as the booking
// text is ("Konto =1" leaves "=1").
void appendAccount(QString &out, QStringView text)
{
    SpreadsheetSafe::appendCell(out, text, Encodings::Encoding::Latin1, appendAccountCleaned);
}

void appendQuotedTextCleaned(QString &out, QStringView text, Encodings::Encoding)
{
    DatevFormatters::appendQuotedTextField(out, text);
}

bool isFourDigitYear(const QString &label)
{
    // Four ASCII digits are asked for, so "2015" passes while "2015/16", "15" and the empty label
    // do not.
    if (label.size() != 4)
        return false;
    return std::all_of(label.begin(), label.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QDateTime dateOf(const Item &item)
{
    return item.properties().date(ItemKey::date);
}

} // namespace

QString missingNumbersText()
{
    return QObject::tr(
        "Keine Berater- und/oder Mandantennummer in den Benutzer Einstellungen angegeben.");
}

QList<ItemPtr> sortedByDate(QList<ItemPtr> items)
{
    // The keys are read once, not in every comparison, under the key interned once.
    static const Properties::KeyId dateKey = Properties::internKey(ItemKey::date);
    // Pairs of date and original index. An entry without a date counts as 0.0, the reference date
    // itself, so it comes after dates that lie before that moment and ahead of later ones. Null
    // entries are not expected here, unlike in build.
    std::vector<std::pair<double, qsizetype>> keys;
    keys.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Value *date = items.at(i)->properties().find(dateKey);
        keys.emplace_back(date ? date->secondsSinceReferenceDate() : 0.0, i);
    }
    const auto earlier = [](const auto &a, const auto &b) { return a.first < b.first; };
    // Entries gathered in date order (the year's, a table sorted by date) stay as they are.
    if (std::is_sorted(keys.begin(), keys.end(), earlier))
        return items;
    // Stable, so equal dates keep their order: dates 30, 10, 30 give the pairs (30,0), (10,1),
    // (30,2) and come out as indexes 1, 0, 2.
    std::stable_sort(keys.begin(), keys.end(), earlier);
    QList<ItemPtr> sorted;
    sorted.reserve(items.size());
    // Each index occurs once among the keys, so no entry is moved from twice.
    for (const auto &key : keys)
        sorted.append(std::move(items[key.second]));
    return sorted;
}

LocalDayTexts bookingDays()
{
    // Day and month without a year: 3 May becomes "0305". The locale plays no part, as the format
    // is fixed.
    return LocalDayTexts([](const QDate &day, const QLocale &) {
        return day.toString(QStringLiteral("ddMM"));
    });
}

QString bookingKey(const Item &item, const DatevSettings &settings)
{
    return bookingKey(EntryValues(item), settings);
}

QString bookingKey(const EntryValues &entry, const DatevSettings &settings)
{
    // This comes before kind and tax tag: an entry without the tax flag gets key6 whatever the
    // other two say.
    if (!entry.flag(EntryValues::TaxBool))
        return settings.key6;
    // The kind says income or expense: a credit note (income below 0) keeps the income key, a
    // refund (expense above 0) the expense key. Entries without a kind go by their sign.
    const qint64 kind = entry.integer(EntryValues::Kind);
    // For a kind other than 1 or 2 the amount decides, so -20 is an expense and 0 is not. The
    // narrowing to float matches the test for "S" and "H" in rowStart, so both see the same sign.
    // With a kind the two can differ: income of -50 with tag 2 keeps key2 although its row is
    // marked "S".
    const bool expense = kind == 1   ? true
                         : kind == 2 ? false
                                     : float(entry.number(EntryValues::FinalAmountWith)) < 0;
    // Tags 4 and 5 have one key for both directions. A tag not listed, 1 and an unset one
    // included, falls to the key1 pair.
    switch (entry.integer(EntryValues::TaxTag)) {
    case 2:
        return expense ? settings.key2Expense : settings.key2;
    case 3:
        return expense ? settings.key3Expense : settings.key3;
    case 4:
        return settings.key4;
    case 5:
        return settings.key5;
    default:
        return expense ? settings.key1Expense : settings.key1;
    }
}

QString financialYearStart(const QString &yearLabel, const QList<ItemPtr> &sorted,
                           const QDateTime &now)
{
    if (isFourDigitYear(yearLabel))
        return yearLabel + QStringLiteral("0101");
    // A label such as "2015/16" or none at all would make no date: the year of the first booking.
    QDateTime first = sorted.isEmpty() ? now : dateOf(*sorted.first());
    // An undated first entry gives no year either, so the moment of the export stands in for it.
    if (!first.isValid())
        first = now;
    return first.toLocalTime().toString(QStringLiteral("yyyy")) + QStringLiteral("0101");
}

// `sorted` must be in ascending date order without null entries, since its first and last elements
// are taken as the period's limits. Elements in between are not looked at, which is why build can
// pass just two.
QString headerLine(const DatevSettings &settings, const QString &yearLabel,
                   const QList<ItemPtr> &sorted, const QDateTime &now)
{
    const QDateTime begin = sorted.isEmpty() ? now : dateOf(*sorted.first());
    const QDateTime end = sorted.isEmpty() ? now : dateOf(*sorted.last());
    qCDebug(lcDatev) << "beginDate:" << begin;
    qCDebug(lcDatev) << "endDate:" << end;
    QString line = QStringLiteral("\"EXTF\";300;21;\"Buchungsstapel\";2;");
    line += DatevFormatters::creationDateFromDate(now);
    // Leaves fields 7 to 10 empty, so that the consultant number lands in field 11 and the client
    // number in field 12.
    line += QStringLiteral(";;\"\";\"\";\"\";");
    appendBare(line, settings.consultantNumber);
    line += QLatin1Char(';');
    appendBare(line, settings.clientNumber);
    line += QLatin1Char(';');
    line += financialYearStart(yearLabel, sorted, now);
    line += QLatin1Char(';');
    appendBare(line, settings.accountLength);
    line += QLatin1Char(';');
    line += DatevFormatters::beginAndEndDateFromDate(begin);
    line += QLatin1Char(';');
    line += DatevFormatters::beginAndEndDateFromDate(end);
    // Fills fields 17 to 26. The four semicolons after the currency make the last four fields
    // empty; dropping one would leave the header short of its 26 fields.
    line += QStringLiteral(";\"Abrechnung Kolvar\";\"XY\";1;0;;\"EUR\";;;;");
    line += kLineEnd;
    return line;
}

QString row(const Item &item, const DatevSettings &settings)
{
    // Made for this one row. For many rows build makes a single object and hands it to each of
    // them.
    LocalDayTexts days = bookingDays();
    return row(item, settings, days);
}

QString row(const Item &item, const DatevSettings &settings, LocalDayTexts &days)
{
    return rowStart(item, settings, days) + emptyTail();
}

QString rowStart(const Item &item, const DatevSettings &settings, LocalDayTexts &days)
{
    return rowStart(EntryValues(item), settings, days);
}

QString rowStart(const EntryValues &e, const DatevSettings &settings, LocalDayTexts &days)
{
    const double amount = e.number(EntryValues::FinalAmountWith);
    const bool unpaid = e.flag(EntryValues::UnpaidBool);
    // An entry with its own DATEV data supplies both the contra account and the booking key. An
    // empty one among them stays empty and does not fall back to the settings.
    const bool custom = e.flag(EntryValues::CustomDatevData);

    QString line;
    line.reserve(160);
    DatevFormatters::appendDatevComma(line, amount);
    // Each literal closes field 1, fills fields 2 to 6 and ends with the separator before the
    // account in field 7. An amount of exactly 0 is marked "H".
    line += float(amount) < 0 ? QLatin1StringView(";\"S\";\"\";;;\"\";")
                              : QLatin1StringView(";\"H\";\"\";;;\"\";");
    appendAccount(line, e.text(EntryValues::AccountNumber));
    line += QLatin1Char(';');
    appendAccount(line, custom ? e.text(EntryValues::CustomDatevAccount) : settings.defaultAccount);
    line += QLatin1Char(';');
    // Field 9. The key is quoted while the accounts in fields 7 and 8 stand bare, which is why it
    // takes a different helper.
    appendQuoted(line, custom ? e.text(EntryValues::CustomDatevKey) : bookingKey(e, settings));
    line += QLatin1Char(';');
    line += days.text(e.value(EntryValues::Date));
    line += QLatin1StringView(";\"");
    // The receipt number of an unpaid entry as well: it is what the adviser matches later. The
    // buffer lives on: a fresh one per row, freed between the rows kept, scatters a large batch.
    thread_local QString receipt;
    appendQuotedReceipt(line, e.text(EntryValues::Misc1), receipt);
    line += QLatin1StringView("\";\"");
    appendQuotedReceipt(line, e.text(EntryValues::Number), receipt);
    // Closes field 12, leaves field 13 empty and opens the quotes of field 14.
    line += QLatin1StringView("\";;\"");
    const QString title = e.text(EntryValues::Title);
    // With the prefix the field begins with "(", so a title such as "=1" no longer stands at the
    // start of the cell and plain quoting is enough. Without it the title itself opens the cell
    // and goes through the spreadsheet guard.
    if (unpaid) {
        line += QLatin1StringView("(Offener Posten) ");
        DatevFormatters::appendQuotedTextField(line, title);
    } else {
        SpreadsheetSafe::appendCell(line, title, Encodings::Encoding::Latin1,
                                    appendQuotedTextCleaned);
    }
    // No separator follows, because the constant tail begins with its own.
    line += QLatin1Char('"');
    return line;
}

ExportLines build(const QList<ItemPtr> &items, const QString &yearLabel,
                  const DatevSettings &settings, const QDateTime &now)
{
    // Passes the address of the list, so the entries are not copied into another list on the way.
    return build(QList<const QList<ItemPtr> *>{&items}, yearLabel, settings, now);
}

ExportLines build(const QList<const QList<ItemPtr> *> &parts, const QString &yearLabel,
                  const DatevSettings &settings, const QDateTime &now)
{
    // Used for reserving alone. Null entries are counted here and skipped below, so it can be
    // higher than the number of rows.
    qsizetype total = 0;
    for (const QList<ItemPtr> *part : parts)
        total += part ? part->size() : 0;
    // Each entry is read once: its row is made in the order given, while the entry is at hand,
    // and the rows are put in date order afterwards (stably, as sortedByDate puts the entries).
    // A separate pass for the dates would fetch each of a year's records from memory twice.
    std::vector<std::pair<double, qsizetype>> keys;
    std::vector<ExportLine> rows;
    keys.reserve(size_t(total));
    rows.reserve(size_t(total));
    LocalDayTexts days = bookingDays();
    for (const QList<ItemPtr> *part : parts) {
        if (!part)
            continue;
        for (const ItemPtr &item : *part) {
            if (!item)
                continue;
            const EntryValues entry(*item);
            // The index is taken before the row is pushed, so it is the place the row is about to
            // get. Swapping the two statements would make each key point one row too far. Skipped
            // null entries leave no gap, since rows are counted and not list positions.
            keys.emplace_back(entry.value(EntryValues::Date).secondsSinceReferenceDate(),
                              qsizetype(rows.size()));
            rows.push_back({rowStart(entry, settings, days), item, emptyTail()});
        }
    }
    const auto earlier = [](const auto &a, const auto &b) { return a.first < b.first; };
    // The small pairs are sorted and the rows stay where they are until the end. Entries of 5 May,
    // 2 February and 5 May are written in the order 1, 0, 2.
    if (!std::is_sorted(keys.begin(), keys.end(), earlier))
        std::stable_sort(keys.begin(), keys.end(), earlier);
    // The header reads only the first and the last entry in date order.
    QList<ItemPtr> ends;
    // Has to happen before the rows are moved out below. With one entry both ends are the same;
    // with none the list stays empty and the header falls back to `now`.
    if (!keys.empty())
        ends = {rows[size_t(keys.front().second)].item, rows[size_t(keys.back().second)].item};
    ExportLines lines;
    lines.reserve(qsizetype(rows.size()) + 2);
    // The null item marks a line that belongs to no entry, as with the titles that follow.
    lines.append({headerLine(settings, yearLabel, ends, now), nullptr});
    lines.append({titleLine + kLineEnd, nullptr});
    for (const auto &key : keys)
        lines.append(std::move(rows[size_t(key.second)]));
    // noquote() keeps the batch's own quotes and line ends from being escaped in the log.
    if (lcDatev().isDebugEnabled())
        qCDebug(lcDatev).noquote() << "DATEV:" << ExportText::joined(lines);
    return lines;
}

QString targetPath(const QString &chosenPath)
{
    const QFileInfo info(chosenPath);
    // "/a/March.csv" becomes "/a/EXTF_March.csv". The prefix is added without looking at the name,
    // so one that starts with "EXTF_" already gets it a second time.
    return QDir(info.path()).filePath(QStringLiteral("EXTF_") + info.fileName());
}

namespace {

constexpr int kNamedAtMost = 10;

// One entry as an alert names it. `reason` is left empty where the sentence around the list gives
// the same reason for all of them, as for entries of another year.
struct Finding
{
    QDateTime date;
    QString title;
    QString period;
    QString reason;
};

QString describe(const Finding &finding)
{
    const QString day = finding.date.isValid()
        ? finding.date.toLocalTime().date().toString(QStringLiteral("dd.MM.yyyy"))
        : QObject::tr("ohne Datum");
    // All three values go into one arg() call, which replaces the markers together. In chained
    // calls a "%2" typed in a title would be taken for a marker. The result reads like: 03.05.2015
    // „Papier“ (Mai).
    QString line = QObject::tr("%1 „%2“ (%3)").arg(day, finding.title, finding.period);
    if (!finding.reason.isEmpty())
        line += QStringLiteral(": ") + finding.reason;
    return line;
}

// The first ten by date, then how many more.
QString listed(std::vector<Finding> findings)
{
    // Sorting before the cut makes the ten named entries the earliest ones; 13 findings give ten
    // lines and "… und 3 weitere". The vector is taken by value, so the caller's order is not
    // disturbed.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding &a, const Finding &b) { return a.date < b.date; });
    QStringList lines;
    for (size_t i = 0; i < findings.size() && i < size_t(kNamedAtMost); ++i)
        lines << describe(findings[i]);
    if (findings.size() > size_t(kNamedAtMost))
        lines << QObject::tr("… und %1 weitere").arg(findings.size() - size_t(kNamedAtMost));
    return lines.join(QLatin1Char('\n'));
}

// The account with a row's formatting and cleaning but without the spreadsheet guard, so that a
// "'" put in front by the guard is neither counted in the length nor reported as the user's own
// character.
QString formattedAccount(QStringView text)
{
    QString out;
    appendAccountCleaned(out, text, Encodings::Encoding::Latin1);
    return out;
}

bool fitsLength(const QString &account, int length)
{
    if (length <= 0)
        return true; // no length to compare with
    // With a length of 8, accounts of 8 and 9 digits fit while 7 and 10 do not. The extra digit is
    // for personal accounts.
    return account.size() == length || account.size() == length + 1;
}

bool isDigits(QStringView text)
{
    // True for the empty text as well. check relies on this: an empty account is no refusal but
    // ends up as "kein Konto" among the warnings, and an empty booking key passes.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString quotedValue(QStringView text)
{
    return QStringLiteral("„%1“").arg(Alerts::quoted(text));
}

// The characters a receipt field keeps before any cut.
qsizetype receiptLength(QStringView text)
{
    // Blanks do not count because the formatter drops them: "AB 12 34" has a length of 6.
    return text.size() - text.count(QLatin1Char(' '));
}

// A receipt field the formatter shortens, and which other receipt it then equals.
struct ReceiptCut
{
    QString original;
    QString written;
};

// Per receipt field: the texts of 11 characters as written (all a cut can give) with up to two
// different receipts that give them, so each cut one finds another.
struct ReceiptsWritten
{
    QHash<QString, std::pair<QString, QString>> byText;

    // Two places per written text are enough: whichever receipt asks later, at least one of two
    // different ones is not itself. If A, A again, B and C all give X, the pair is A and B; the
    // repeat changes nothing and C is not stored. A null second text means the place is still
    // free.
    void note(const QString &original, const QString &written)
    {
        auto it = byText.find(written);
        if (it == byText.end())
            byText.insert(written, {original, QString()});
        else if (it->second.isNull() && it->first != original)
            it->second = original;
    }
    // With A and B stored, A is told B, B is told A and a third one is told A. A null result means
    // no other receipt gives this text. The answer holds once all entries have been noted, so
    // check asks after its loop.
    QString otherThan(const ReceiptCut &cut) const
    {
        const auto it = byText.constFind(cut.written);
        if (it == byText.cend())
            return QString();
        return it->first != cut.original ? it->first : it->second;
    }
};

// Index 0 and 1 mean the same fields here as in `receiptFields` and `written` in check. The
// finding's reason stays empty until all receipts are known.
struct EntryCuts
{
    Finding finding;
    std::optional<ReceiptCut> cuts[2]; // Belegfeld 1 (the receipt), Belegfeld 2 (the number)
};

// A number of digits only, of at most `most` of them, and not below `least`.
bool isNumberWithin(const QString &text, qsizetype most, int least)
{
    // Length and digits are tested before toInt(), so the number cannot overflow and a sign or
    // blank is turned down. Leading zeros pass: "00001" is a valid client number with the value 1.
    return !text.isEmpty() && text.size() <= most && isDigits(text) && text.toInt() >= least;
}

QString entered(const QString &value)
{
    return value.isEmpty() ? QObject::tr("eingetragen ist nichts")
                           : QObject::tr("eingetragen ist %1").arg(quotedValue(value));
}

} // namespace

QString headerRefusal(const DatevSettings &settings)
{
    QStringList found;
    // One digit of at least 4 would still let "9" through, hence the separate upper limit. The
    // other two fields need none, as their number of digits sets it: seven digits end at 9999999
    // and five at 99999.
    if (!isNumberWithin(settings.accountLength, 1, 4) || settings.accountLength.toInt() > 8) {
        found << QObject::tr("DATEV nimmt als „Länge der Kontonummern“ nur 4 bis 8 an, %1. Bitte "
                             "ändere sie unter Einstellungen → DATEV.")
                     .arg(entered(settings.accountLength));
    }
    if (!isNumberWithin(settings.consultantNumber, 7, 1001)) {
        found << QObject::tr("DATEV nimmt als „DATEV-Beraternummer“ nur Ziffern von 1001 bis "
                             "9999999 an, %1. Bitte ändere sie unter Einstellungen → Benutzer.")
                     .arg(entered(settings.consultantNumber));
    }
    if (!isNumberWithin(settings.clientNumber, 5, 1)) {
        found << QObject::tr("DATEV nimmt als „DATEV-Mandantennummer“ nur Ziffern von 1 bis 99999 "
                             "an, %1. Bitte ändere sie unter Einstellungen → Benutzer.")
                     .arg(entered(settings.clientNumber));
    }
    return found.join(QStringLiteral("\n\n"));
}

// Goes through the entries twice: first for the earliest date, which may be needed to settle the
// year, then to judge each entry against that year. The lists may come unsorted and may hold
// nulls. Warnings are composed only when nothing refuses the batch.
Check check(const QList<NamedPart> &parts, const QString &yearLabel,
            const DatevSettings &settings, const QDateTime &now)
{
    // The financial year as the header states it.
    QDateTime first;
    for (const NamedPart &part : parts) {
        if (!part.items)
            continue;
        for (const ItemPtr &item : *part.items) {
            if (!item)
                continue;
            const QDateTime date = dateOf(*item);
            if (date.isValid() && (!first.isValid() || date < first))
                first = date;
        }
    }
    // Follows financialYearStart: a four-digit label wins, else the earliest booking decides, else
    // the moment of the export. The two have to agree, or entries would be measured against a year
    // other than the header's.
    const QString start = [&] {
        if (isFourDigitYear(yearLabel))
            return yearLabel;
        return (first.isValid() ? first : now).toLocalTime().toString(QStringLiteral("yyyy"));
    }();
    const int year = start.left(4).toInt();
    // A length that is no number turns the length comparisons off; headerRefusal reports such a
    // setting itself.
    bool lengthOk = false;
    const int length = settings.accountLength.toInt(&lengthOk);

    std::vector<Finding> outside;
    std::vector<Finding> notDigits;
    std::vector<Finding> unbookable;
    std::vector<EntryCuts> cut;
    // Kept apart by field: the same text in Belegfeld 1 of one entry and Belegfeld 2 of another is
    // no clash.
    ReceiptsWritten written[2];
    for (const NamedPart &part : parts) {
        if (!part.items)
            continue;
        for (const ItemPtr &item : *part.items) {
            if (!item)
                continue;
            const EntryValues e(*item);
            const QDateTime date = dateOf(*item);
            const QString title = Alerts::quoted(e.text(EntryValues::Title));
            const bool custom = e.flag(EntryValues::CustomDatevData);
            const QString account = formattedAccount(e.text(EntryValues::AccountNumber));
            // The same choice between the entry's own data and the settings as in rowStart. Both
            // must change together, or the check would judge values the row does not contain.
            const QString contra = formattedAccount(custom ? e.text(EntryValues::CustomDatevAccount)
                                                           : settings.defaultAccount);

            // DATEV refuses the whole batch over one letter in these fields.
            const QString key =
                custom ? e.text(EntryValues::CustomDatevKey) : bookingKey(e, settings);
            QStringList wrong;
            if (!isDigits(account))
                wrong << QObject::tr("Konto %1").arg(quotedValue(account));
            if (!isDigits(contra))
                wrong << QObject::tr("Gegenkonto %1").arg(quotedValue(contra));
            if (!isDigits(key))
                wrong << QObject::tr("BU-Schlüssel %1").arg(quotedValue(key));
            // Recorded before the test of the year, so an entry with both faults appears in both
            // lists and the user learns of them in one go.
            if (!wrong.isEmpty())
                notDigits.push_back(
                    {date, title, part.periodName, wrong.join(QStringLiteral(", "))});

            // The year is that of the local day: 31 December 23:30 UTC already belongs to the next
            // year in a zone one hour ahead. An undated entry counts as outside. The rest may be
            // skipped for these entries because it feeds the warnings, which a refusal replaces.
            if (!date.isValid() || date.toLocalTime().date().year() != year) {
                outside.push_back({date, title, part.periodName, QString()});
                continue;
            }

            // Receipts the formatter cuts are said, and where two of them become one.
            EntryCuts entryCuts{{date, title, part.periodName, QString()}, {}};
            const EntryValues::Key receiptFields[2] = {EntryValues::Misc1, EntryValues::Number};
            for (int field = 0; field < 2; ++field) {
                const QString original = e.text(receiptFields[field]);
                const qsizetype kept = receiptLength(original);
                // Lengths up to 10 and exactly 12 are passed over: they are written uncut and
                // cannot equal a cut text of 11. A receipt of 11 is noted, since a longer one may
                // be cut to the same text, and one of 14 is noted and also recorded as cut.
                if (kept != 11 && kept <= 12)
                    continue; // neither cut nor what a cut gives
                const QString text = DatevFormatters::belegFeldStringFromString(original);
                written[field].note(original, text);
                if (kept > 12)
                    entryCuts.cuts[field] = ReceiptCut{original, text};
            }
            if (entryCuts.cuts[0] || entryCuts.cuts[1])
                cut.push_back(std::move(entryCuts));

            QStringList reasons;
            // A missing account is reported as such and not also as one of the wrong length; the
            // contra account is treated likewise.
            if (account.isEmpty())
                reasons << QObject::tr("kein Konto");
            else if (lengthOk && !fitsLength(account, length))
                reasons << QObject::tr("Konto %1 passt nicht zur Kontenlänge %2")
                               .arg(account, settings.accountLength);
            if (contra.isEmpty())
                reasons << QObject::tr("kein Gegenkonto");
            else if (lengthOk && !fitsLength(contra, length))
                reasons << QObject::tr("Gegenkonto %1 passt nicht zur Kontenlänge %2")
                               .arg(contra, settings.accountLength);
            // Compares the formatted text and not the number, so an amount that is not quite zero
            // but comes out as "0,00" is caught too.
            if (DatevFormatters::datevCommaStringFromNumber(e.number(EntryValues::FinalAmountWith))
                == QLatin1StringView("0,00"))
                reasons << QObject::tr("Umsatz 0,00");
            if (!reasons.isEmpty())
                unbookable.push_back({date, title, part.periodName, reasons.join(QStringLiteral(", "))});
        }
    }

    Check result;
    QStringList refusals;
    if (!outside.empty()) {
        // Year and list go into one arg() call, so a "%1" inside a listed title is left as it is.
        refusals << QObject::tr("DATEV liest das Belegdatum ohne Jahr und würde diese Posten im "
                                "Wirtschaftsjahr %1 buchen, obwohl sie in einem anderen Jahr "
                                "liegen:\n\n%2\n\nBitte ändere ihr Datum oder lege sie in ihr "
                                "eigenes Jahr.")
                        .arg(QString::number(year), listed(std::move(outside)));
    }
    if (const QString header = headerRefusal(settings); !header.isEmpty())
        refusals << header;
    if (!notDigits.empty()) {
        refusals << QObject::tr("DATEV nimmt in Konto, Gegenkonto und BU-Schlüssel nur Ziffern "
                                "an. Bei diesen Posten steht dort anderes:\n\n%1\n\nBitte trage "
                                "dort nur Ziffern ein: im Posten unter „DATEV“, beim Konto oder "
                                "unter Einstellungen → DATEV.")
                        .arg(listed(std::move(notDigits)));
    }
    // Ends here with `warning` empty: a refused batch leaves the user nothing to decide.
    if (!refusals.isEmpty()) {
        result.refusal = refusals.join(QStringLiteral("\n\n")) + QLatin1Char(' ') +
                         QObject::tr("Es wurde nichts exportiert.");
        return result;
    }

    QStringList warnings;
    if (!unbookable.empty()) {
        warnings << QObject::tr("Diese Posten kann DATEV so nicht buchen:\n\n%1\n\nBitte prüfe "
                                "Konto, Gegenkonto (Einstellungen → DATEV) und Betrag dieser "
                                "Posten.")
                        .arg(listed(std::move(unbookable)));
    }
    if (!cut.empty()) {
        bool merged = false;
        std::vector<Finding> lines;
        lines.reserve(cut.size());
        // A second round over the cut receipts, possible now that `written` holds those of all
        // entries. An earlier entry can thus be told about a later one with the same result.
        for (EntryCuts &entry : cut) {
            QStringList said;
            for (int field = 0; field < 2; ++field) {
                if (!entry.cuts[field])
                    continue;
                const ReceiptCut &c = *entry.cuts[field];
                QString line =
                    (field == 0 ? QObject::tr("Beleg %1 → %2") : QObject::tr("Nummer %1 → %2"))
                        .arg(quotedValue(c.original), quotedValue(c.written));
                const QString other = written[field].otherThan(c);
                if (!other.isNull()) {
                    line += QObject::tr(", gleich wie %1").arg(quotedValue(other));
                    merged = true;
                }
                said << line;
            }
            // Both fields of an entry share one line, parted by "; ", so an entry takes one of the
            // ten places in the list even if both its receipts were cut.
            entry.finding.reason = said.join(QStringLiteral("; "));
            lines.push_back(std::move(entry.finding));
        }
        QString text = QObject::tr("DATEV nimmt in Belegfeld 1 und 2 höchstens 12 Zeichen; "
                                   "längere kürzt der Export auf 11:\n\n%1")
                           .arg(listed(std::move(lines)));
        if (merged)
            text += QObject::tr("\n\nGleich gewordene Belege kann DATEV nicht mehr "
                                "auseinanderhalten. Bitte vergib dort kürzere Belegnummern.");
        warnings << text;
    }
    result.warning = warnings.join(QStringLiteral("\n\n"));
    return result;
}

bool confirmCheck(const Check &found)
{
    // The refusal goes first and offers a single button, whose result is ignored: the answer is no
    // in any case.
    if (!found.refusal.isEmpty()) {
        Alerts::current().run(UiText(QStringLiteral("Fehler!")), UiText::verbatim(found.refusal),
                              {UiText(QStringLiteral("OK"))}, AlertStyle::Critical);
        return false;
    }
    if (found.warning.isEmpty())
        return true;
    // The answer is tied to the order of the buttons: "Trotzdem exportieren" is the second, and
    // any other result counts as no. Swapping the two texts would turn the meaning round.
    return Alerts::current().run(UiText(QStringLiteral("Hinweis!")), UiText::verbatim(found.warning),
                                 {UiText(QStringLiteral("Abbrechen")),
                                  UiText(QStringLiteral("Trotzdem exportieren"))})
        == Alerts::SecondButton;
}

// Expects the path the batch is really written to, as targetPath returns it. The path chosen in a
// dialog lacks the prefix and would test a different file.
bool mayReplace(const QString &batchPath)
{
    if (!QFileInfo::exists(batchPath))
        return true;
    return Alerts::current().run(UiText(QStringLiteral("Achtung!")),
                                 UiText::verbatim(replaceQuestion(batchPath)),
                                 {UiText(QStringLiteral("Abbrechen")),
                                  UiText(QStringLiteral("Ersetzen"))})
        == Alerts::SecondButton;
}

QString replaceQuestion(const QString &batchPath)
{
    // The path is shown with the separators of the platform, so with backslashes on Windows, while
    // Qt keeps "/" internally.
    return QObject::tr("Die Datei „%1“ gibt es schon (etwa der DATEV-Export einer anderen "
                       "Abrechnung). Soll sie ersetzt werden?")
        .arg(QDir::toNativeSeparators(batchPath));
}

} // namespace DatevBatch
