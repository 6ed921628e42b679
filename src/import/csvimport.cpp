#include "import/csvimport.h"

#include "foundation/csvparser.h"
#include "foundation/strippedcsv.h"
#include "import/importreaders.h"
#include "model/recordkeys.h"
#include "platform/listcontroller.h"

#include <QDateTime>
#include <QObject>

namespace CsvImport {

namespace {

constexpr int columnCount = 9;
constexpr int namedRows = 10;

QString quoted(const QString &text)
{
    return QStringLiteral("„%1“").arg(text);
}

} // namespace

QString refusedFileText()
{
    return QObject::tr("Die von dir verwendete Datei enthält keine zu importierenden Posten, ist "
                       "nicht passend für Kolvar formatiert oder ist beschädigt.");
}

Result<QList<QStringList>> readFile(const QString &path)
{
    CSVParser parser;
    parser.setEncoding(Encodings::Encoding::Windows1252);
    if (!parser.openFile(path))
        return Result<QList<QStringList>>::failure(QObject::tr("Die Datei lässt sich nicht öffnen."));
    CSVParser::Result parsed = parser.parseFile();
    parser.closeFile();
    if (!parsed.ok())
        return Result<QList<QStringList>>::failure(parsed.error->message());
    if (parsed.rows.isEmpty())
        return Result<QList<QStringList>>::failure(QObject::tr("Die Datei enthält keine Zeile."));
    return Result<QList<QStringList>>::success(std::move(parsed.rows));
}

Result<QList<ItemPtr>> buildEntries(const QList<QStringList> &rows, const ConfiguredRates &rates)
{
    using namespace ItemKey;
    QList<ItemPtr> entries;
    entries.reserve(rows.size());
    QStringList faults;
    int faultCount = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        const QString line = QObject::tr("Zeile %1: ").arg(r + 1);
        auto fault = [&](const QString &what) {
            if (++faultCount <= namedRows)
                faults.append(line + what);
        };
        if (row.size() < columnCount) {
            fault(QObject::tr("%1 statt 9 Spalten").arg(row.size()));
            continue;
        }
        QString cells[columnCount];
        for (int c = 0; c < columnCount; ++c)
            cells[c] = StrippedCSV::strippedCSVString(row[c]);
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
        const std::optional<double> amount = ImportReaders::parsedDecimalNumberfromString(cells[8]);
        if (!amount) {
            fault(QObject::tr("Betrag %1 ungültig").arg(quoted(cells[8])));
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
        const bool expense = a < 0.0f;
        auto item = ImportMath::newEntry();
        ImportMath::writeAmountFields(*item, a, withVat, withVat ? *rates.rateOf(tag) : 0.0f);
        ImportFields::setFloat(*item, ItemKey::amount, expense ? a - 2.0f * a : a);
        ImportFields::setFloat(*item, taxPerecent, *rate);
        ImportFields::setText(*item, title, cells[2]);
        ImportFields::setText(*item, misc1, cells[1]);
        ImportFields::setText(*item, number, cells[3]);
        ImportFields::setText(*item, group, cells[4]);
        ImportFields::setText(*item, accountNumber, cells[5]);
        ImportFields::setText(*item, account, cells[6]);
        ImportFields::setBool(*item, taxBool, withVat);
        ImportFields::setInt(*item, taxTag, tag);
        ImportFields::setInt(*item, kind, expense ? 1 : 2);
        item->setValue(ItemKey::date, Value::date(QDateTime(*date, QTime(0, 0))));
        entries.append(item);
    }
    if (faultCount > 0) {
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
    if (entries.isEmpty()) {
        items.setSelectionIndexes({});
        return true;
    }
    QList<RecordPtr> records(entries.cbegin(), entries.cend());
    // The new entries end up unselected: selecting them on the way would make the re-sort look
    // up each selected entry in the whole list.
    const bool selects = items.selectsInsertedObjects();
    items.setSelectsInsertedObjects(false);
    items.addObjects(records);
    items.setSelectsInsertedObjects(selects);
    items.setSelectionIndexes({});
    items.rearrangeObjects();
    items.setSelectionIndexes({});
    return true;
}

} // namespace CsvImport
