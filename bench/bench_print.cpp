// Measures the print engine on report-sized input: the same HTML report table (number, date,
// title, amount, rate) as one item per row and as one item holding the whole table, at 1,000,
// 10,000 and 100,000 rows, against Qt's own QTextDocument::print() of the table; a 1,000-entry
// period statement; and the peak memory of 100,000 rows in a process of its own.
// Prints "name: value" lines; times are processor time, so other load does not count.
//
// Usage: bench_print [--rows-up-to N] [--table-up-to N]    (both 100000 by default)
//        bench_print --peak N | --peak-table N    (child runs: one document, then its peak)

#include "foundation/attributedstring.h"
#include "print/fontsubstitutes.h"
#include "print/printerdocument.h"
#include "print/printeritem.h"
#include "print/printertextview.h"
#include "statement/vatfigures.h"
#include "enginerows.h"
#include "statementfixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// Milliseconds of processor time this process has used since started: the machine may be
// shared, and what other processes take does not count.
class CpuTimer
{
public:
    CpuTimer() { restart(); }
    void restart() { m_start = now(); }
    double ms() const { return now() - m_start; }

private:
    static double now()
    {
        timespec time{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
        return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
    }
    double m_start = 0;
};

// The rows are the ones the journal and ledger benchmarks compare against.
using EngineRows::rowCells;

QString tableHtml(const QString &rows)
{
    return QStringLiteral("<div style=\"font-family: 'Helvetica Neue'; font-size: 9pt\">"
                          "<table width=\"500\" cellpadding=\"1\" cellspacing=\"0\">%1</table>"
                          "</div>")
        .arg(rows);
}

std::shared_ptr<PrinterTextView> footer(const QString &text)
{
    auto view = std::make_shared<PrinterTextView>(QRectF(40, 0, 584, 40));
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("HelveticaNeue-UltraLight")});
    format.setFontPointSize(6);
    QTextCursor(view->textStorage()).insertText(text, format);
    return view;
}

const QString kReportFooter = QStringLiteral("Seite <pageNumber/> von <pageCount/>  |  Bericht  "
                                             "|  Muster GmbH  |  2024");

// One item per row, shaped like the entries of a statement. The statement's items keep their
// HTML until laid out; `preread` reads it beforehand instead, as items made from text do.
PrinterItems rowItems(int rows, bool preread = false)
{
    PrinterItems items;
    items.reserve(rows);
    for (int row = 1; row <= rows; ++row) {
        auto item = std::make_shared<PrinterItem>();
        if (preread)
            item->setAttributedString(QTextDocumentFragment::fromHtml(tableHtml(rowCells(row))));
        else
            item->setHtml(tableHtml(rowCells(row)));
        item->setLeftMargin(40);
        item->setRightMargin(40);
        item->setBottomMargin(-6);
        item->setVerticalInset(3);
        if (row % 2 == 0)
            item->setBackgroundColor(QColor::fromRgbF(0.98f, 0.98f, 0.98f));
        items << item;
    }
    return items;
}

QString allRows(int rows)
{
    QString html;
    for (int row = 1; row <= rows; ++row)
        html += rowCells(row);
    return html;
}

PrinterItems tableItem(int rows)
{
    auto item = std::make_shared<PrinterItem>();
    item->setAttributedString(QTextDocumentFragment::fromHtml(tableHtml(allRows(rows))));
    item->setLeftMargin(40);
    item->setRightMargin(40);
    return {item};
}

int pageCount(QByteArray pdf)
{
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return document.pageCount();
}

struct Run
{
    double ms = 0;
    int pages = 0;
};

Run printEngine(const PrinterItems &items)
{
    CpuTimer timer;
    PrinterDocument document(items);
    document.setTopMargin(40);
    document.setBottomMargin(60);
    document.setFooterView(footer(kReportFooter));
    const QByteArray pdf = document.PDFDocument();
    return {timer.ms(), pageCount(pdf)};
}

// The same rows drawn onto a printer that writes a PDF file, as "Drucken" does (PrinterDocument's
// printer path); `peak` reports the peak memory of the process afterwards.
Run printerPath(const PrinterItems &items, const QString &file)
{
    CpuTimer timer;
    PrinterDocument document(items);
    document.setTopMargin(40);
    document.setBottomMargin(60);
    document.setFooterView(footer(kReportFooter));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (!document.print(printer))
        std::fprintf(stderr, "the printer path failed\n");
    const double ms = timer.ms();
    QFile written(file);
    written.open(QIODevice::ReadOnly);
    return {ms, pageCount(written.readAll())};
}

// Best of several runs; the items are made anew for each, as the page-break flags may change.
Run best(int runs, const std::function<PrinterItems()> &make)
{
    Run result;
    for (int i = 0; i < runs; ++i) {
        const PrinterItems items = make();
        const Run run = printEngine(items);
        if (i == 0 || run.ms < result.ms)
            result = run;
    }
    return result;
}

// The reference: Qt's own print() of the whole table as one document into an A4 PDF writer with
// the engine's page margins, in the same fonts. print() lays the document out anew for the
// writer, as it does for every document that has no page size of its own.
double qtPrint(int rows)
{
    QTextDocument document;
    document.setHtml(tableHtml(allRows(rows)));
    FontSubstitutes::apply(&document);

    CpuTimer timer;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(40, 40, 40, 60), QPageLayout::Point);
        document.print(&writer);
    }
    return timer.ms();
}

struct Statement
{
    double itemsMs = 0;
    double pdfMs = 0;
    int pages = 0;
};

// A period statement as the program prints it: the statement makes its blocks, the engine's part
// is the PDF.
Statement statement(int entries)
{
    const PeriodPrintInput input = StatementFixture::input(entries);
    const VatFigures figures = VatFigures::compute(*input.period->items());
    CpuTimer timer;
    const PrinterItems items = StatementDocument::items(input, figures);
    Statement result;
    result.itemsMs = timer.ms();

    timer.restart();
    const QByteArray pdf = StatementFixture::enginePdf(items, input);
    result.pdfMs = timer.ms();
    result.pages = pageCount(pdf);
    return result;
}

double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return QByteArray(line.mid(6)).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Child run: one document in a process of its own, so the peak is that of this document only.
int peakChild(int rows, bool wholeTable, bool printer = false)
{
    const PrinterItems items = wholeTable ? tableItem(rows) : rowItems(rows);
    const double itemsMb = peakMb();
    QTemporaryDir scratch;
    const Run run = printer ? printerPath(items, scratch.filePath(QStringLiteral("p.pdf")))
                            : printEngine(items);
    // QByteArray::number writes numbers the same in every locale.
    std::printf("items_mb: %s\npeak_mb: %s\npages: %d\nms: %s\n",
                QByteArray::number(itemsMb, 'f', 0).constData(),
                QByteArray::number(peakMb(), 'f', 0).constData(), run.pages,
                QByteArray::number(run.ms, 'f', 0).constData());
    return 0;
}

QByteArray figure(const QByteArray &output, const QByteArray &name)
{
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith(QByteArray(name + ':')))
            return line.mid(name.size() + 1).trimmed();
    }
    return "?";
}

QByteArray childRun(const char *option)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(option), QStringLiteral("100000")});
    child.waitForFinished(-1);
    return child.readAllStandardOutput();
}

void print(const char *name, double value, int decimals = 0)
{
    std::printf("%s: %s\n", name, qPrintable(QLocale::c().toString(value, 'f', decimals)));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // As the program does: the statement writes its dates in the user's German.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QLoggingCategory::setFilterRules(QStringLiteral("kolvar.print.debug=false"));
    const QStringList args = app.arguments();
    auto option = [&args](const char *name, int fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
    };
    if (const int rows = option("--peak", 0))
        return peakChild(rows, false);
    if (const int rows = option("--peak-table", 0))
        return peakChild(rows, true);
    if (const int rows = option("--peak-printer", 0))
        return peakChild(rows, false, true);
    const int rowsUpTo = option("--rows-up-to", 100000);
    const int tableUpTo = option("--table-up-to", 100000);

    // Small runs first, while the heap is fresh: as in the program, which prints one report
    // at a time. Best of three, as the machine may be busy.
    double qtMs = 0;
    for (int i = 0; i < 2; ++i) {
        const double ms = qtPrint(10000);
        qtMs = i == 0 ? ms : std::min(qtMs, ms);
    }
    print("qt_print_10k_ms", qtMs);

    // The statement's items are made by its own code; the engine's part is the PDF.
    Statement fastest;
    for (int i = 0; i < 3; ++i) {
        const Statement run = statement(1000);
        if (i == 0 || run.pdfMs < fastest.pdfMs)
            fastest = run;
    }
    print("statement_1k_ms", fastest.pdfMs);
    print("statement_1k_pages", fastest.pages);
    print("statement_1k_items_ms", fastest.itemsMs);

    QMap<int, Run> rows;
    QMap<int, Run> table;
    for (int count : {1000, 10000, 100000}) {
        const QByteArray size = QByteArray::number(count / 1000) + "k";
        // Best of three at every size, so that the growth compares like with like.
        const int runs = 3;
        if (count <= rowsUpTo) {
            rows[count] = best(runs, [count] { return rowItems(count); });
            print(QByteArray("engine_rows_" + size + "_ms").constData(), rows[count].ms);
        }
        if (count <= tableUpTo) {
            table[count] = best(runs, [count] { return tableItem(count); });
            print(QByteArray("engine_table_" + size + "_ms").constData(), table[count].ms);
        }
        if (count == 10000) {
            if (rows.contains(count)) {
                print("engine_rows_vs_qt_print", rows[count].ms / qtMs, 2);
                // The same rows read from their HTML before the engine starts, as Qt's
                // reference reads its document before it is timed.
                const Run preread = best(runs, [count] { return rowItems(count, true); });
                print("engine_rows_preread_10k_ms", preread.ms);
                print("engine_rows_preread_vs_qt_print", preread.ms / qtMs, 2);
            }
            if (table.contains(count))
                print("engine_table_vs_qt_print", table[count].ms / qtMs, 2);
        }
    }
    if (rows.contains(100000)) {
        print("engine_growth_10k_100k", rows[100000].ms / rows[10000].ms, 2);
        print("engine_pages_100k", rows[100000].pages);
        const QByteArray output = childRun("--peak");
        std::printf("engine_peak_mb_100k: %s\n", figure(output, "peak_mb").constData());
        std::printf("engine_items_mb_100k: %s\n", figure(output, "items_mb").constData());
        // The printer path: the same rows drawn onto a PDF printer, against the PDF.
        QTemporaryDir scratch;
        Run printed;
        for (int i = 0; i < 3; ++i) {
            const Run run = printerPath(rowItems(100000), scratch.filePath(QStringLiteral("p.pdf")));
            if (i == 0 || run.ms < printed.ms)
                printed = run;
        }
        print("printer_rows_100k_ms", printed.ms);
        print("printer_pages_100k", printed.pages);
        print("printer_vs_pdf_100k", printed.ms / rows[100000].ms, 2);
        const QByteArray printerOutput = childRun("--peak-printer");
        std::printf("printer_peak_mb_100k: %s\n", figure(printerOutput, "peak_mb").constData());
    }
    if (table.contains(100000)) {
        print("engine_table_growth_10k_100k", table[100000].ms / table[10000].ms, 2);
        print("engine_table_pages_100k", table[100000].pages);
        const QByteArray output = childRun("--peak-table");
        std::printf("engine_table_peak_mb_100k: %s\n", figure(output, "peak_mb").constData());
        std::printf("engine_table_items_mb_100k: %s\n", figure(output, "items_mb").constData());
    }
    return 0;
}
