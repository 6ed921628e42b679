// The period export of a synthetic period (100,000 entries by default, and a tenth of that for
// the growth), each writer against a plain peer that writes the same texts: the DATEV batch and
// the CSV against Python's csv module, the XML against Python's XMLGenerator, the workbook against
// libxlsxwriter writing the same cells without formats. The peers' outputs are compared byte for
// byte with ours (the workbook's are not: ours has formats). Prints "name: value" lines; times are
// processor time, best of three (the DATEV growth: medians of five); the peers load their input
// untimed.
#include "app/exchangearchives.h"
#include "benchfigures.h"
#include "export/csvexport.h"
#include "export/datevbatch.h"
#include "export/exportlines.h"
#include "export/workbookwriter.h"
#include "export/xmlexport.h"
#include "model/item.h"
#include "model/recordkeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
#include <xlsxwriter.h>

namespace {

// The clock adds up the processor time of every thread of this process, user and system, and
// leaves out time spent waiting and the work of child processes. The Python peer measures itself
// with time.process_time, which counts the same way, so the two sides can be divided by each
// other.
double processMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Takes the least of three rounds, on the view that other work can only add to a run. The caches
// are not emptied between rounds as median does, so rounds two and three may profit from the
// first. run must be repeatable: the callers here overwrite their output file each time.
double best(const std::function<void()> &run)
{
    // Starts at the largest double, so the first round always replaces it.
    double fastest = std::numeric_limits<double>::max();
    for (int round = 0; round < 3; ++round) {
        const double start = processMilliseconds();
        run();
        fastest = std::min(fastest, processMilliseconds() - start);
    }
    return fastest;
}

// The median of five runs, each on caches emptied of what the run before left: one run disturbed
// by the machine's other work does not decide a growth, and the smaller size is not the only one
// whose entries stay cached from run to run.
double median(const std::function<void()> &run)
{
    double times[5];
    for (double &time : times) {
        // Stands before the clock is read, so emptying the caches is not part of the measured
        // time.
        evictCaches();
        const double start = processMilliseconds();
        run();
        time = processMilliseconds() - start;
    }
    std::sort(std::begin(times), std::end(times));
    // The middle of five sorted values: 90, 91, 92, 140, 300 gives 92, and the two disturbed runs
    // have no say.
    return times[2];
}

// Realistic texts in every key the writers read; no ";" and no ">", so the peers need no
// escaping of their own. Entries are stored roughly in the order of their dates, as they are
// booked over the year.
QList<ItemPtr> makeEntries(int count)
{
    // "€", "„", "“" and "–" exist in Windows-1252 but not in Latin-1, so the DATEV comparison also
    // covers how characters without a code are replaced. The "&" makes the XML writers escape.
    static const char *titles[] = {"Büromaterial Müller & Söhne", "Miete Büro „Altstadt“",
                                   "Honorar Projekt 12 €",        "Telefon Ärzte-Verbund",
                                   "Porto",                       "Fahrtkosten Köln–Bonn",
                                   "Bewirtung Geschäftspartner", "Software-Lizenz \"Pro\""};
    static const char *groups[] = {"Bürobedarf", "Raumkosten", "Erlöse", "Telefon", "Reisen"};
    // A fixed zone, so the stored instants do not depend on the zone the machine is set to. The
    // times of day run from 8 to 17 o'clock.
    const QTimeZone berlin("Europe/Berlin");
    QList<ItemPtr> items;
    items.reserve(count);
    for (int n = 0; n < count; ++n) {
        auto item = std::make_shared<Item>();
        const bool income = n % 3 == 0;
        // Follows the tag: tags 0 to 4 are taxed, tag 5 is not. Entry 5 therefore has equal gross
        // and net amounts.
        const bool tax = n % 6 != 5;
        const int tag = n % 6;
        // Spreads the amounts from 0.00 to 2499.99, positive for income and negative for the rest.
        // Entry 1 gives 7919 / 100 = 79.19, is no income and becomes -79.19, with a net amount of
        // about -66.55.
        const float gross = float((n * 7919) % 250000) / 100.0f * (income ? 1 : -1);
        const float net = tax ? gross / 1.19f : gross;
        // Each multiple of nine is also a multiple of three, so the unpaid entries are all income.
        const bool unpaid = n % 9 == 0;
        item->setValue(ItemKey::kind, Value::fromInt(income ? 2 : 1));
        // Day n * 365 / count spreads the entries over the year, and n % 3 puts neighbours
        // slightly out of order, so that sorting has something to do. Of 100,000 entries, number
        // 50,000 gets 182 + 2 = day 184. The cap of 364 is 31 December and keeps the last entries
        // within 2015; the qint64 keeps the product from overflowing for large counts.
        item->setValue(ItemKey::date,
                       Value::date(QDateTime(QDate(2015, 1, 1).addDays(std::min<qint64>(364, qint64(n) * 365 / count + n % 3)),
                                             QTime(8 + n % 10, n % 60), berlin)));
        item->setValue(ItemKey::title, Value::text(QString::fromUtf8(titles[n % 8])
                                                   + QLatin1Char(' ') + QString::number(n)));
        item->setValue(ItemKey::misc1, Value::text(QStringLiteral("RE-2015-%1").arg(n, 5, 10, QLatin1Char('0'))));
        item->setValue(ItemKey::number, Value::text(QString::number(n % 1000)));
        item->setValue(ItemKey::group, Value::text(QString::fromUtf8(groups[n % 5])));
        item->setValue(ItemKey::accountNumber, Value::text(QString::number(4000 + n % 900)));
        item->setValue(ItemKey::account, Value::text(QStringLiteral("Konto Ü%1").arg(n % 50)));
        item->setValue(ItemKey::taxBool, Value::fromBool(tax));
        item->setValue(ItemKey::taxTag, Value::fromInt(tag));
        item->setValue(ItemKey::taxPerecent, Value::fromFloat(tag == 2 ? 7 : 19));
        item->setValue(ItemKey::finalAmount, Value::fromFloat(gross));
        item->setValue(ItemKey::finalAmountWith, Value::fromFloat(gross));
        item->setValue(ItemKey::finalAmountWithout, Value::fromFloat(net));
        item->setValue(ItemKey::unpaidBool, Value::fromBool(unpaid));
        item->setValue(ItemKey::openWith, Value::fromFloat(unpaid ? gross : 0));
        item->setValue(ItemKey::openWithout, Value::fromFloat(unpaid ? net : 0));
        item->setValue(ItemKey::customDatevData, Value::fromBool(n % 20 == 0));
        item->setValue(ItemKey::customDatevAccount, Value::text(QStringLiteral("1200")));
        // Matters together with customDatevData, which is true for every twentieth entry: 0, 40
        // and 80 have an empty key there, 20 and 60 have "9".
        item->setValue(ItemKey::customDatevKey, Value::text(n % 40 == 0 ? QString() : QStringLiteral("9")));
        item->setValue(ItemKey::comment, Value::text(QStringLiteral("Notiz %1").arg(n % 13)));
        items.append(item);
    }
    return items;
}

// Reads its whole input before the clock starts, writes the target three times and prints the
// fastest time, the one number that peer parses. For the two csv kinds it splits at CR LF and
// drops the empty piece after the last one, so the input must end with a line end. QUOTE_NONE
// without a quote character leaves the quotes in titles alone, but a ";" inside a field would
// shift the columns. errors="replace" writes "?" for characters the target encoding lacks.
// short_empty_elements=False writes empty cells as a start and an end tag.
const char *kPeer = R"PY(
import csv, io, json, sys, time
from xml.sax.saxutils import XMLGenerator

kind, source, target = sys.argv[1], sys.argv[2], sys.argv[3]
if kind == "xml":
    rows = [json.loads(line) for line in open(source, encoding="utf-8")]
else:
    text = open(source, encoding="utf-8", newline="").read()
    rows = [line.split(";") for line in text.split("\r\n")[:-1]]

def write_csv(encoding):
    with open(target, "w", encoding=encoding, errors="replace", newline="") as f:
        writer = csv.writer(f, delimiter=";", quoting=csv.QUOTE_NONE, quotechar=None,
                            lineterminator="\r\n")
        writer.writerows(rows)

def write_xml():
    with open(target, "wb") as f:
        out = XMLGenerator(f, encoding="UTF-8", short_empty_elements=False)
        out.startDocument()
        out.startElement("document", {})
        for row in rows:
            out.characters("\n\t")
            out.startElement("row", {})
            for number, value in enumerate(row):
                out.characters("\n\t\t")
                out.startElement("col%d" % number, {})
                out.characters(value)
                out.endElement("col%d" % number)
            out.characters("\n\t")
            out.endElement("row")
        out.characters("\n")
        out.endElement("document")

run = {"datev": lambda: write_csv("latin-1"), "csv": lambda: write_csv("cp1252"),
       "xml": write_xml}[kind]
fastest = None
for _ in range(3):
    start = time.process_time()
    run()
    elapsed = (time.process_time() - start) * 1000
    fastest = elapsed if fastest is None else min(fastest, elapsed)
print("%.3f" % fastest)
)PY";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. The data is flushed and the file closed when the QFile goes out
// of scope, so a peer started afterwards reads it complete.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
}

// Runs the Python peer; its time, or a negative value when it failed.
double peer(const QString &script, const char *kind, const QString &source, const QString &target)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {script, QString::fromLatin1(kind), source, target});
    // -1 waits without a limit; the default of 30 seconds could cut off a large run. The call also
    // returns false when the interpreter could not be started.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", process.readAllStandardError().constData());
        return -1;
    }
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed().toDouble();
}

// Takes a function and not finished lines, so that each round builds them anew and the time covers
// building, encoding and writing.
double ours(const std::function<ExportLines()> &build, Encodings::Encoding encoding,
            const QString &path)
{
    return best([&] {
        QString error;
        ExportText::writeLines(path, build(), encoding, error);
    });
}

// libxlsxwriter alone: the same cells, no formats, constant memory.
void plainWorkbook(const QString &path, const QList<ItemPtr> &items)
{
    lxw_workbook_options options = {};
    // In this mode libxlsxwriter keeps only the current row and writes it out when a later one
    // begins. Rows must therefore be written from top to bottom; a cell for an earlier row would
    // be lost.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Abrechnung");
    worksheet_write_string(sheet, 2, 1, "Abrechnung", nullptr);
    const char *heads[] = {"Datum", "Beleg", "Bezeichnung", "Nummer", "Kategorie", "Konto",
                           "Kontobezeichnung", "Steuersatz", "Summe", "(netto)", "Kommentar"};
    for (int c = 0; c < 11; ++c)
        worksheet_write_string(sheet, 4, c + 1, heads[c], nullptr);
    // Rows count from zero, and 4 is the heading row. It is raised before each entry, so the first
    // one lands in row 5, which a spreadsheet shows as row 6.
    int row = 4;
    // The two sums are carried along because libxlsxwriter does not calculate formulas; they
    // become the stored results of the SUM cells.
    double with = 0;
    double without = 0;
    const QLocale locale;
    for (const ItemPtr &item : items) {
        ++row;
        worksheet_write_string(sheet, row, 1,
                               locale.toString(item->properties().date(ItemKey::date).date(),
                                               QLocale::ShortFormat).toUtf8().constData(),
                               nullptr);
        worksheet_write_string(sheet, row, 2, item->text(ItemKey::misc1).toUtf8().constData(), nullptr);
        QString title = item->text(ItemKey::title);
        if (item->boolValue(ItemKey::unpaidBool))
            title = QStringLiteral("(Offener Posten) ") + title;
        worksheet_write_string(sheet, row, 3, title.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, row, 4, item->text(ItemKey::number).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, row, 5, item->text(ItemKey::group).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, row, 6, item->text(ItemKey::accountNumber).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, row, 7, item->text(ItemKey::account).toUtf8().constData(), nullptr);
        // Untaxed entries still carry a rate: entry 5 holds 19 but is written as 0.
        worksheet_write_number(sheet, row, 8, item->boolValue(ItemKey::taxBool) ? item->floatValue(ItemKey::taxPerecent) : 0, nullptr);
        worksheet_write_number(sheet, row, 9, item->floatValue(ItemKey::finalAmountWith), nullptr);
        worksheet_write_number(sheet, row, 10, item->floatValue(ItemKey::finalAmountWithout), nullptr);
        worksheet_write_string(sheet, row, 11, item->text(ItemKey::comment).toUtf8().constData(), nullptr);
        with += item->floatValue(ItemKey::finalAmountWith);
        without += item->floatValue(ItemKey::finalAmountWithout);
    }
    // Turns the zero-based row into the number used in formulas. Three entries fill rows 5 to 7,
    // so last is 8 and the range is J5:J8. J5 is the heading "Summe", which SUM skips as text. The
    // totals start at row + 2, leaving one empty row.
    const QByteArray last = QByteArray::number(row + 1);
    worksheet_write_string(sheet, row + 2, 8, "Saldo mit Steuern:", nullptr);
    worksheet_write_formula_num(sheet, row + 2, 9, QByteArray("=SUM(J5:J" + last + ")").constData(), nullptr, with);
    worksheet_write_string(sheet, row + 3, 9, "Saldo ohne Steuern:", nullptr);
    worksheet_write_formula_num(sheet, row + 3, 10, QByteArray("=SUM(K5:K" + last + ")").constData(), nullptr, without);
    // Writes the file and frees the workbook with its sheet; neither pointer may be used after
    // this.
    workbook_close(book);
}

// Milliseconds of one measure call. The three Python figures are -1 when that peer failed, which
// shows as a negative ratio in the output.
struct Times
{
    double datev, datevMedian, datevPeer, csv, csvPeer, xml, xmlPeer, xlsx, xlsxPeer;
    // Covers DATEV, CSV and XML; one difference sets it to false for good.
    bool same = true;
};

// Both sizes run in the same folder under the same file names, so the second call overwrites the
// files of the first. Within a format the order counts: the peer's input must be written before
// the peer starts, and both outputs must exist before they are compared.
Times measure(const QList<ItemPtr> &items, const QString &folder, const QString &script)
{
    // The braces set the figures, which have no initial values of their own, to zero.
    Times t{};
    const QDir dir(folder);
    // One instant for all DATEV builds here, so they get equal arguments.
    const QDateTime now = QDateTime::currentDateTime();
    DatevSettings settings;
    settings.consultantNumber = QStringLiteral("1001");
    settings.clientNumber = QStringLiteral("20");
    settings.defaultAccount = QStringLiteral("1000");
    const QLocale locale;

    // DATEV
    const ExportLines datev = DatevBatch::build(items, QStringLiteral("2015"), settings, now);
    // The input is UTF-8 and loses no character; turning it into Latin-1 is part of the peer's
    // timed work, as it is of ours.
    writeAll(dir.filePath(QStringLiteral("datev.in")), ExportText::joined(datev).toUtf8());
    t.datev = ours([&] { return DatevBatch::build(items, QStringLiteral("2015"), settings, now); },
                   Encodings::Encoding::Latin1, dir.filePath(QStringLiteral("datev.ours")));
    // A second measurement only for the growth figure; the ratio to Python uses the best of three
    // above, since the peer also reports its best of three.
    t.datevMedian = median([&] {
        QString error;
        ExportText::writeLines(dir.filePath(QStringLiteral("datev.ours")),
                               DatevBatch::build(items, QStringLiteral("2015"), settings, now),
                               Encodings::Encoding::Latin1, error);
    });
    t.datevPeer = peer(script, "datev", dir.filePath(QStringLiteral("datev.in")),
                       dir.filePath(QStringLiteral("datev.peer")));
    // Our timed runs used their own clock; compare with the text written above.
    writeAll(dir.filePath(QStringLiteral("datev.ours")),
             ExportText::encodeLines(datev, Encodings::Encoding::Latin1).data);
    t.same &= readAll(dir.filePath(QStringLiteral("datev.ours"))) == readAll(dir.filePath(QStringLiteral("datev.peer")));

    // CSV
    const ExportLines csv = CsvExport::build(items, CsvExport::Variant::Csv, locale);
    writeAll(dir.filePath(QStringLiteral("csv.in")), ExportText::joined(csv).toUtf8());
    t.csv = ours([&] { return CsvExport::build(items, CsvExport::Variant::Csv, locale); },
                 Encodings::Encoding::Windows1252, dir.filePath(QStringLiteral("csv.ours")));
    t.csvPeer = peer(script, "csv", dir.filePath(QStringLiteral("csv.in")),
                     dir.filePath(QStringLiteral("csv.peer")));
    // Here csv.ours is what the last timed round left on disk.
    t.same &= readAll(dir.filePath(QStringLiteral("csv.ours"))) == readAll(dir.filePath(QStringLiteral("csv.peer")));

    // XML: the peer gets the ten column texts of each row.
    {
        QByteArray rows;
        const ExportLines xml = XmlExport::build(items, locale);
        // Leaves out the first and last entries of the list, which are not rows; the peer writes
        // the start and end of the document itself.
        for (qsizetype i = 1; i + 1 < xml.size(); ++i) {
            QJsonArray columns;
            const QStringList lines = xml.at(i).text.split(QLatin1Char('\n'));
            for (int c = 0; c < 10; ++c) {
                QString cell = lines.at(c + 1).trimmed();
                // Cuts the text out of its tags: "<col3>Porto 4</col3>" becomes "Porto 4</col3>"
                // after the first ">", and then "Porto 4" at the last "</".
                cell = cell.mid(cell.indexOf(QLatin1Char('>')) + 1);
                cell.truncate(cell.lastIndexOf(QLatin1String("</")));
                // Undoes the escaping, because XMLGenerator escapes again. "&amp;" must come last:
                // a text "&lt;" is stored as "&amp;lt;" and would otherwise end up as "<".
                cell.replace(QLatin1String("&lt;"), QLatin1String("<"));
                cell.replace(QLatin1String("&amp;"), QLatin1String("&"));
                columns.append(cell);
            }
            // Compact JSON holds no line breaks, as those within texts are escaped, so the peer
            // can read one row per line.
            rows += QJsonDocument(columns).toJson(QJsonDocument::Compact) + '\n';
        }
        writeAll(dir.filePath(QStringLiteral("xml.in")), rows);
    }
    t.xml = ours([&] { return XmlExport::build(items, locale); }, Encodings::Encoding::Utf8,
                 dir.filePath(QStringLiteral("xml.ours")));
    t.xmlPeer = peer(script, "xml", dir.filePath(QStringLiteral("xml.in")),
                     dir.filePath(QStringLiteral("xml.peer")));
    t.same &= readAll(dir.filePath(QStringLiteral("xml.ours"))) == readAll(dir.filePath(QStringLiteral("xml.peer")));

    // Workbook
    const QList<ItemPtr> sorted = DatevBatch::sortedByDate(items);
    // Sorting is done beforehand and both writers get the same sorted list, so it counts for
    // neither. The peer runs in this process on the same clock.
    t.xlsx = best([&] {
        WorkbookWriter(QStringLiteral("Abrechnung"), QStringLiteral("Abrechnung"), sorted, true, locale)
            .write(dir.filePath(QStringLiteral("ours.xlsx")));
    });
    t.xlsxPeer = best([&] { plainWorkbook(dir.filePath(QStringLiteral("peer.xlsx")), sorted); });
    return t;
}

} // namespace

// Figures with a decimal point, whatever the process locale.
void print(const char *name, double value)
{
    std::printf("%s: %s\n", name, QByteArray::number(value, 'f', 2).constData());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kolvar.*.debug=false"));
    // Must come before measure, as the default-constructed QLocale objects there and in
    // plainWorkbook take this setting.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const int count = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("peer.py"));
    writeAll(script, kPeer);

    const QList<ItemPtr> large = makeEntries(count);
    // The first tenth of the same entries, not a thinner year: with 100,000 entries its dates end
    // in early February.
    const QList<ItemPtr> small = large.mid(0, count / 10);
    // The smaller run first, so that it does not live on memory the larger one left behind.
    const Times little = measure(small, dir.path(), script);
    const Times big = measure(large, dir.path(), script);

    std::printf("entries: %d\n", count);
    print("datev_ms", big.datev);
    print("datev_vs_python_csv", big.datev / big.datevPeer);
    print("csv_ms", big.csv);
    print("csv_vs_python_csv", big.csv / big.csvPeer);
    print("xml_ms", big.xml);
    print("xml_vs_python_xmlgenerator", big.xml / big.xmlPeer);
    print("xlsx_ms", big.xlsx);
    print("xlsx_vs_libxlsxwriter_min", big.xlsx / big.xlsxPeer);
    // The larger run has ten times the entries, so a value near 10 means time grows in step with
    // them. The names say 10k and 100k even when another count is given as argument.
    print("datev_growth_10k_100k", big.datevMedian / little.datevMedian);
    print("csv_growth_10k_100k", big.csv / little.csv);
    print("xml_growth_10k_100k", big.xml / little.xml);
    print("xlsx_growth_10k_100k", big.xlsx / little.xlsx);
    print("xlsx_libxlsxwriter_min_growth_10k_100k", big.xlsxPeer / little.xlsxPeer);
    std::printf("outputs_equal_to_peers: %s\n", big.same && little.same ? "yes" : "no");
    // The exit code reports only whether the outputs match in both sizes; slow figures do not make
    // the run fail.
    return big.same && little.same ? 0 : 1;
}
