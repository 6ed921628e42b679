#include "import/csvimport.h"

#include "foundation/amountreader.h"
#include "foundation/csvparser.h"
#include "foundation/strippedcsv.h"
#include "import/importreaders.h"
#include "model/recordkeys.h"
#include "platform/alerts.h"
#include "platform/listcontroller.h"

#include <QDateTime>
#include <QHash>
#include <vector>
#include <QObject>

namespace CsvImport {

namespace {

constexpr int columnCount = 9;
constexpr int namedRows = 10;
// Large reads: the parser moves the unfinished row to the front of its buffer after each.
constexpr int readSize = 1 << 18;

QString quoted(QStringView text)
{
    return QStringLiteral("„%1“").arg(Alerts::quoted(text));
}

// Text values for cells that repeat from row to row: equal texts met again share one value. A
// small table indexed by a hash of the text keeps the last value of each slot; a text that meets
// another in its slot just gets a value of its own.
class TextValues
{
public:
    TextValues()
        : m_slots(slotCount)
    {}

    Value value(QStringView text)
    {
        if (text.isEmpty())
            return Value::text(QString());
        quint32 hash = 2166136261u;
        for (const QChar c : text)
            hash = (hash ^ c.unicode()) * 16777619u;
        Value &slot = m_slots[hash & (slotCount - 1)];
        if (slot.textView() != text)
            slot = Value::text(text.toString());
        return slot;
    }

private:
    static constexpr size_t slotCount = 1024;
    std::vector<Value> m_slots;
};

} // namespace

QString refusedFileText()
{
    return QObject::tr("Die von dir verwendete Datei enthält keine zu importierenden Posten, ist "
                       "nicht passend für Kolvar formatiert oder ist beschädigt.");
}

Result<CSVParser::Table> readFile(const QString &path)
{
    using Rows = Result<CSVParser::Table>;
    CSVParser parser;
    parser.setBufferSize(readSize);
    if (!parser.openFile(path))
        return Rows::failure(QObject::tr("Die Datei lässt sich nicht öffnen."));
    // Spreadsheets write Windows-1252, UTF-8 (with or without a byte order mark) or, as
    // "Unicode-Text", UTF-16: the whole file decides which, once.
    parser.detectEncoding();
    CSVParser::TableResult parsed = parser.parseTable();
    parser.closeFile();
    if (!parsed.ok())
        return Rows::failure(parsed.error->message());
    if (parsed.table.rowCount() == 0)
        return Rows::failure(QObject::tr("Die Datei enthält keine Zeile."));
    return Rows::success(std::move(parsed.table));
}

Result<QList<ItemPtr>> buildEntries(const CSVParser::Table &rows, const ConfiguredRates &rates,
                                    QList<CentShift::Row> *shifts)
{
    const EntryKeys &k = EntryKeys::ids();
    QList<ItemPtr> entries;
    entries.reserve(rows.rowCount());
    QStringList faults;
    int faultCount = 0;
    // Files list many entries of one day, and the local time of a day is slow to find.
    QHash<qint64, Value> days;
    // Titles, categories and accounts repeat from row to row: their entries share one text each.
    TextValues sharedTexts;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        auto fault = [&](const QString &what) {
            if (++faultCount <= namedRows)
                faults.append(QObject::tr("Zeile %1: ").arg(r + 1) + what);
        };
        const qsizetype cellCount = rows.cellCount(r);
        if (cellCount < columnCount) {
            fault(QObject::tr("%1 statt 9 Spalten").arg(cellCount));
            continue;
        }
        QStringView cells[columnCount];
        for (int c = 0; c < columnCount; ++c)
            cells[c] = StrippedCSV::strippedCSVString(rows.cell(r, c));
        const std::optional<QDate> date = ImportReaders::parsedDateFromString(cells[0]);
        if (!date) {
            fault(QObject::tr("Datum %1 ungültig").arg(quoted(cells[0])));
            continue;
        }
        const std::optional<float> rate = ImportReaders::rateFromText(cells[7]);
        if (!rate) {
            fault(QObject::tr("Steuersatz %1 ungültig").arg(quoted(cells[7])));
            continue;
        }
        const std::optional<double> read = ImportReaders::parsedDecimalNumberfromString(cells[8]);
        if (!read) {
            fault(QObject::tr("Betrag %1 ungültig").arg(quoted(cells[8])));
            continue;
        }
        const std::optional<double> amount = AmountReader::checked(*read);
        if (!amount) {
            fault(QObject::tr("Betrag %1 zu groß (höchstens %2)")
                      .arg(quoted(cells[8]), AmountReader::boundText()));
            continue;
        }
        const bool withVat = *rate > 0.0f;
        const int tag = withVat ? rates.tagFor(*rate) : 0;
        if (withVat && tag == 0) {
            fault(QObject::tr("Steuersatz %1 ist in den Einstellungen nicht eingerichtet")
                      .arg(quoted(cells[7])));
            continue;
        }
        if (faultCount > 0)
            continue; // the file is refused anyway; only the faults still matter
        const float a = float(*amount);
        if (shifts && CentShift::storedIfShifted(*amount))
            shifts->append({QObject::tr("Zeile %1").arg(r + 1), *amount, a});
        const bool expense = a < 0.0f;
        auto item = ImportMath::newEntry();
        Properties &p = item->properties();
        ImportMath::writeAmountFields(*item, a, withVat, withVat ? *rates.rateOf(tag) : 0.0f);
        p.set(k.amount, Value::fromFloat(expense ? a - 2.0f * a : a));
        p.set(k.taxPerecent, Value::fromFloat(*rate));
        p.set(k.title, sharedTexts.value(cells[2]));
        p.set(k.misc1, Value::text(cells[1].toString()));
        p.set(k.number, Value::text(cells[3].toString()));
        p.set(k.group, sharedTexts.value(cells[4]));
        p.set(k.accountNumber, sharedTexts.value(cells[5]));
        p.set(k.account, sharedTexts.value(cells[6]));
        p.set(k.taxBool, Value::fromBool(withVat));
        p.set(k.taxTag, Value::fromInt(tag));
        p.set(k.kind, Value::fromInt(expense ? 1 : 2));
        auto day = days.constFind(date->toJulianDay());
        if (day == days.constEnd())
            day = days.insert(date->toJulianDay(), Value::date(QDateTime(*date, QTime(0, 0))));
        p.set(k.date, *day);
        entries.append(std::move(item));
    }
    if (faultCount > 0) {
        if (shifts)
            shifts->clear();
        if (faultCount > namedRows)
            faults.append(QObject::tr("… und %1 weitere Zeilen").arg(faultCount - namedRows));
        return Result<QList<ItemPtr>>::failure(faults.join(QLatin1Char('\n')));
    }
    return Result<QList<ItemPtr>>::success(std::move(entries));
}

bool appendEntries(ListController &items, const QList<ItemPtr> &entries)
{
    if (!items.canInsert())
        return false;
    if (!entries.isEmpty()) {
        const RecordList<Item> period = items.content().list<Item>();
        if (!period)
            return false;
        // One append and one announcement: every controller showing the period then arranges
        // it once, instead of a row insertion per entry and a re-sort after them.
        period->reserve(period->size() + entries.size());
        period->append(entries);
        RecordEvents::listChanged(period);
    }
    // The new entries end up unselected.
    items.setSelectionIndexes({});
    return true;
}

} // namespace CsvImport
