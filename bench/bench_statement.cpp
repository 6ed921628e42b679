// The VAT figures and the statement of a period: the figures of a 10,000-entry period and of a
// 100,000-entry "Jahr" (every tag and kind, unpaid entries, entries without VAT) against the
// same sums over a vector of the seven values they read; and the statement PDF of a 1,000-entry
// period against the print engine alone on the same blocks.
// Then the real "Voranmeldung" window offscreen, its jobs on the print thread as the program
// runs them: the longest gap of the event loop from a period selected to its statement shown,
// for two periods of 10,000 and of 100,000 entries and behind a year report, and the time to
// the figures shown against VatFigures::compute of the same entries (each the median of five
// clicks, the worst gap printed beside it).
// The period overview as Strg+P prints it with its entry list (the HTML and its printing) for
// 1,000 and 10,000 entries, against the print engine's own plain rows of the same count
// (bench_print's "engine_rows"); and the real print sheet's job on 10,000 entries behind the
// progress dialog: the longest time its bar stands still, and the time from "Abbrechen" in the
// middle of the overview to the long work idle.
// Prints "name: value" lines; each time is the median of five runs of processor time, each run
// after touching 256 MB so that none starts from a warm cache.

#include "app/controllertree.h"
#include "app/entrysettings.h"
#include "journal/journalcontroller.h"
#include "journal/journalsettings.h"
#include "journal/journalwindow.h"
#include "journal/yearreports.h"
#include "model/client.h"
#include "model/year.h"
#include "platform/listcontroller.h"
#include "platform/longwork.h"
#include "platform/progressdialoglongwork.h"
#include "platform/settings.h"
#include "print/printthread.h"
#include "statement/overviewdocument.h"
#include "statement/periodprintsheet.h"
#include "statement/printjob.h"
#include "statement/statementcontroller.h"
#include "statement/vatfigures.h"
#include "statement/voranmeldungwindow.h"
#include "enginerows.h"
#include "statementfixture.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPdfDocument>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Evicts the caches: 256 MB written and read once.
void touchMemory()
{
    static std::vector<char> block(256u << 20);
    volatile long sum = 0;
    for (size_t i = 0; i < block.size(); i += 64) {
        block[i] = char(i);
        sum = sum + block[i];
    }
}

// The median of five runs; each run returns the time of its own timed part.
double medianOf(const std::function<double()> &run)
{
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        touchMemory();
        times.push_back(run());
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

double median(const std::function<void()> &run)
{
    return medianOf([&run] {
        const double start = cpuMs();
        run();
        return cpuMs() - start;
    });
}


// The seven values the figures read, extracted beforehand.
struct Plain
{
    int kind;
    bool taxed;
    int tag;
    float taxFeeGet;
    float expenseWith;
    float taxFeePay;
    float incomeWithout;
};

double plainSums(const std::vector<Plain> &values)
{
    double input[6] = {}, expenses[6] = {}, output[6] = {}, income[6] = {};
    for (const Plain &v : values) {
        if (!v.taxed || v.tag < 1 || v.tag > 5)
            continue;
        if (v.kind == 1) {
            input[v.tag] += v.taxFeeGet;
            expenses[v.tag] += v.expenseWith;
        } else {
            output[v.tag] += v.taxFeePay;
            income[v.tag] += v.incomeWithout;
        }
    }
    double all = 0;
    for (int tag = 1; tag <= 5; ++tag)
        all += input[tag] + expenses[tag] + output[tag] + income[tag];
    return all;
}

void print(const char *name, double value, int decimals = 0)
{
    std::printf("%s: %s\n", name, qPrintable(QLocale::c().toString(value, 'f', decimals)));
    std::fflush(stdout);
}

int pageCount(QByteArray pdf)
{
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return document.pageCount();
}

struct Stall
{
    double longestGapMs = 0;
    double figuresMs = 0; // from the selection to the figures shown
};

// A client whose year 2015 holds periods of the given titles, each of `entries` entries, put
// into the tree with the year selected.
void installBook(ControllerTree &tree, const QStringList &titles, int entries)
{
    auto year = std::make_shared<Year>();
    year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2015")));
    QList<ThelistPtr> periods;
    for (const QString &title : titles) {
        auto period = std::make_shared<Thelist>();
        period->setValue(ThelistKey::title, Value::text(title));
        period->setItems(makeList<Item>(StatementFixture::makeEntries(entries)));
        periods << period;
    }
    year->setThelists(makeList<Thelist>(periods));
    auto client = std::make_shared<Client>();
    client->setTheYears(makeList<Year>({year}));
    RecordList<Client> clients = makeList<Client>({client});
    tree.clients()->setContent(clients);
    tree.years()->setSelectionIndex(0);
}

// The window open on the first of two periods of `entries` each; the second selected as a click
// in the period table selects it, optionally while a year report runs on the print thread.
Stall voranmeldungSwitch(Settings &settings, int entries, bool behindReport)
{
    ControllerTree tree(settings);
    installBook(tree, {QStringLiteral("März"), QStringLiteral("April")}, entries);
    settings.setBool(EntrySettings::firstStepsDone, true);
    settings.setBool(JournalSettings::patience, true);

    QWidget main;
    main.resize(1000, 700);
    main.show();
    StatementController controller(tree, settings, &main);
    auto settle = [&controller] {
        while (controller.isRefreshing() || LongWork::current().busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    controller.action(QStringLiteral("voranmeldungButton"))->trigger();
    settle();
    VoranmeldungWindow *window = controller.voranmeldungWindow();

    JournalController journal(tree, settings, &main);
    if (behindReport) {
        journal.openJournalWindow();
        journal.journalButtonTagAction(YearReports::Turnover);
        journal.journalWindow()->previewButton()->click();
        while (!PrintThread::busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    Stall stall;
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        stall.longestGapMs = std::max(stall.longestGapMs, double(now - last));
        last = now;
    });
    clock.start();
    tick.start();
    ListController *list = tree.lists();
    list->selectionModel()->setCurrentIndex(list->index(1, 0),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
        std::fprintf(stderr, "selection itself: %lld ms\n", clock.elapsed());
    while (window->isBusy() || !window->windowTitle().contains(QStringLiteral("April")))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    stall.figuresMs = double(clock.elapsed());
    if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
        std::fprintf(stderr, "figures at %lld ms, longest gap so far %lld\n",
                     qlonglong(stall.figuresMs), qlonglong(stall.longestGapMs));
    settle();
    stall.longestGapMs = std::max(stall.longestGapMs, double(clock.elapsed() - last));
    if (window->figureField(VatFigures::Saldo)->text().isEmpty() || controller.currentPDF().isEmpty())
        std::fprintf(stderr, "the statement of April was not shown\n");
    window->close();
    return stall;
}

// The overview as the print sheet's job makes it from a period's copy: the HTML kept in its
// file and the PDF printed from its parts.
QByteArray overviewPdf(const PeriodPrintInput &input)
{
    OverviewDocument::Options options;
    options.withList = true;
    const OverviewDocument::Printed printed = OverviewDocument::printed(input, options);
    QByteArray pdf = PrintJob::printedPdfFromParts(
        printed.parts, OverviewDocument::printFooter(input), printed.continuedFrom, printed.seam);
    if (printed.html.isEmpty())
        pdf.clear();
    return pdf;
}

struct SheetRun
{
    double jobMs = 0; // Strg+P to the sheet showing the overview
    double stillMs = 0; // the longest time the dialog's bar stood still
    double cancelMs = 0; // "Abbrechen" to the long work idle
    bool closed = false; // the sheet went with the cancelled job
};

// Strg+P on a period of `entries` with the progress dialog of the program; `cancelAt` (a share
// of the bar) presses its "Abbrechen" once the bar reaches it, 0 lets the job end.
SheetRun printSheet(Settings &settings, int entries, double cancelAt)
{
    ControllerTree tree(settings);
    installBook(tree, {QStringLiteral("März")}, entries);
    settings.setBool(EntrySettings::firstStepsDone, true);
    settings.setBool(OverviewDocument::withListKey(), true);

    QWidget main;
    main.resize(1000, 700);
    main.show();
    StatementController controller(tree, settings, &main);
    auto &longWork = static_cast<ProgressDialogLongWork &>(LongWork::current());
    SheetRun run;
    QElapsedTimer clock;
    clock.start();
    controller.action(QStringLiteral("printButton"))->trigger();
    PeriodPrintSheet *sheet = controller.printSheet();
    int value = -1;
    qint64 moved = 0;
    while (longWork.busy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QProgressDialog *dialog = longWork.dialog();
        if (!dialog || !dialog->isVisible())
            continue;
        const qint64 now = clock.elapsed();
        if (dialog->value() != value) {
            if (value >= 0)
                run.stillMs = std::max(run.stillMs, double(now - moved));
            if (qEnvironmentVariableIsSet("BENCH_DETAIL") && now - moved > 300)
                std::fprintf(stderr, "bar still %lld ms at %d, then %d\n", now - moved, value,
                             dialog->value());
            value = dialog->value();
            moved = now;
        }
        if (cancelAt > 0 && value >= cancelAt * dialog->maximum()) {
            QElapsedTimer cancel;
            cancel.start();
            // The dialog's own "Abbrechen", as the user clicks it.
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == QLatin1String("Abbrechen"))
                    button->click();
            }
            while (longWork.busy())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            run.cancelMs = double(cancel.nsecsElapsed()) / 1e6;
            QCoreApplication::processEvents();
            run.closed = !sheet->isVisible();
            return run;
        }
    }
    run.stillMs = std::max(run.stillMs, double(clock.elapsed() - moved));
    run.jobMs = double(clock.elapsed());
    if (sheet->isBusy() || sheet->pageCount() < 1)
        std::fprintf(stderr, "the print sheet shows no overview\n");
    sheet->close();
    return run;
}

double wallMedianMs(const std::function<void()> &run)
{
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        touchMemory();
        QElapsedTimer clock;
        clock.start();
        run();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A home of its own: the statement files are written where the program keeps them.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kolvar.print.debug=false"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    const QList<ItemPtr> period = StatementFixture::makeEntries(10000);
    const QList<ItemPtr> year = StatementFixture::makeEntries(100000);
    volatile double sink = 0;

    const double figures10k =
        median([&] { sink = VatFigures::compute(period).figure(VatFigures::Saldo); });
    const double figures100k =
        median([&] { sink = VatFigures::compute(year).figure(VatFigures::Saldo); });
    std::vector<Plain> plain;
    plain.reserve(size_t(year.size()));
    for (const ItemPtr &item : year) {
        plain.push_back({int(item->integerValue(ItemKey::kind)), item->boolValue(ItemKey::taxBool),
                         int(item->integerValue(ItemKey::taxTag)),
                         float(item->floatValue(ItemKey::taxFeeGet)),
                         float(item->floatValue(ItemKey::expenseWith)),
                         float(item->floatValue(ItemKey::taxFeePay)),
                         float(item->floatValue(ItemKey::incomeWithout))});
    }
    const double plain100k = median([&] { sink = plainSums(plain); });
    print("vat_figures_10k_ms", figures10k, 2);
    print("vat_figures_100k_ms", figures100k, 2);
    print("plain_loop_100k_ms", plain100k, 3);
    print("figures_vs_plain_loop", figures100k / plain100k, 1);
    print("figures_growth_10k_to_100k", figures100k / figures10k, 2);

    const PeriodPrintInput input = StatementFixture::input(1000);
    const VatFigures figures = VatFigures::compute(*input.period->items());

    QByteArray pdf;
    const double statementMs = median([&] { pdf = StatementDocument::pdf(input, figures); });
    const double engineMs = medianOf([&] {
        // The blocks are made outside the engine's time.
        PrinterItems items = StatementDocument::items(input, figures);
        const double start = cpuMs();
        sink = double(StatementFixture::enginePdf(items, input).size());
        return cpuMs() - start;
    });
    print("statement_pdf_1k_ms", statementMs);
    print("statement_pdf_pages", pageCount(pdf));
    print("statement_vs_engine", statementMs / engineMs, 2);

    // The overview with its entry list, against the engine's plain rows of as many entries.
    const PeriodPrintInput overview1kInput = StatementFixture::input(1000);
    const PeriodPrintInput overview10kInput = StatementFixture::input(10000);
    QByteArray overview;
    const double overview1k = median([&] { overview = overviewPdf(overview1kInput); });
    const double overview10k = median([&] { overview = overviewPdf(overview10kInput); });
    const int overviewPages = pageCount(overview);
    const double engineRows10k = medianOf([&] {
        const PrinterItems rows = EngineRows::items(10000);
        const double start = cpuMs();
        sink = double(EngineRows::pdf(rows).size());
        return cpuMs() - start;
    });
    print("overview_1k_ms", overview1k);
    print("overview_10k_ms", overview10k);
    print("overview_10k_pages", overviewPages);
    print("engine_rows_10k_ms", engineRows10k);
    print("overview_10k_vs_engine_rows", overview10k / engineRows10k, 2);
    print("overview_growth_1k_10k", overview10k / overview1k, 2);

    // As the program runs its long work: on the print thread, behind the progress dialog.
    LongWork::setRunner(&PrintThread::submit);
    ProgressDialogLongWork longWork;
    LongWork::setCurrent(&longWork);
    Settings settings(home.filePath(QStringLiteral("bench.conf")));

    // The print sheet's job: the whole of it, then "Abbrechen" while the overview is printed.
    std::vector<SheetRun> sheetRuns, cancelRuns;
    for (int round = 0; round < 3; ++round) {
        sheetRuns.push_back(printSheet(settings, 10000, 0));
        cancelRuns.push_back(printSheet(settings, 10000, 0.6));
    }
    const auto medianOf3 = [](std::vector<SheetRun> runs, double SheetRun::*figure) {
        std::sort(runs.begin(), runs.end(),
                  [figure](const SheetRun &a, const SheetRun &b) { return a.*figure < b.*figure; });
        return runs[1].*figure;
    };
    double worstStill = 0;
    for (const SheetRun &run : sheetRuns)
        worstStill = std::max(worstStill, run.stillMs);
    for (const SheetRun &run : cancelRuns) {
        if (!run.closed)
            std::fprintf(stderr, "the print sheet stayed open after \"Abbrechen\"\n");
    }
    print("overview_job_10k_ms", medianOf3(sheetRuns, &SheetRun::jobMs));
    print("overview_progress_still_10k_worst_ms", worstStill);
    print("overview_cancel_10k_ms", medianOf3(cancelRuns, &SheetRun::cancelMs));

    // Five clicks of each kind: one click's figures and gap vary by several milliseconds with
    // what else the machine does; the median is the click's figure, the worst gap is printed too.
    constexpr int clicks = 5;
    const auto clicked = [&settings](int entries, bool behindReport) {
        std::vector<Stall> runs;
        for (int click = 0; click < clicks; ++click)
            runs.push_back(voranmeldungSwitch(settings, entries, behindReport));
        return runs;
    };
    const auto medianOfRuns = [](const std::vector<Stall> &runs, double Stall::*figure) {
        std::vector<double> values;
        for (const Stall &run : runs)
            values.push_back(run.*figure);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const auto worstOfRuns = [](const std::vector<Stall> &runs) {
        double worst = 0;
        for (const Stall &run : runs)
            worst = std::max(worst, run.longestGapMs);
        return worst;
    };
    const std::vector<Stall> switch10k = clicked(10000, false);
    const std::vector<Stall> switch100k = clicked(100000, false);
    const std::vector<Stall> behindReport = clicked(10000, true);
    const QList<ItemPtr> same = StatementFixture::makeEntries(100000);
    const double compute100k =
        wallMedianMs([&] { sink = VatFigures::compute(same).figure(VatFigures::Saldo); });
    const double figuresShown100k = medianOfRuns(switch100k, &Stall::figuresMs);
    print("voranmeldung_switch_10k_stall_ms", medianOfRuns(switch10k, &Stall::longestGapMs));
    print("voranmeldung_switch_100k_stall_ms", medianOfRuns(switch100k, &Stall::longestGapMs));
    print("voranmeldung_behind_report_stall_ms",
          medianOfRuns(behindReport, &Stall::longestGapMs));
    print("voranmeldung_switch_10k_stall_worst_ms", worstOfRuns(switch10k));
    print("voranmeldung_switch_100k_stall_worst_ms", worstOfRuns(switch100k));
    print("voranmeldung_behind_report_stall_worst_ms", worstOfRuns(behindReport));
    print("voranmeldung_figures_100k_ms", figuresShown100k, 1);
    print("vat_figures_100k_wall_ms", compute100k, 2);
    print("voranmeldung_figures_100k_vs_vat_figures", figuresShown100k / compute100k, 2);

    LongWork::setCurrent(nullptr);
    return 0;
}
