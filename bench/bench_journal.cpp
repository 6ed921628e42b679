// The year journal on a synthetic year of 10,000 and of 100,000 entries in twelve periods (50
// accounts, tax tags 0 to 5, umlauts in the texts, every tenth entry unpaid): each year report
// and each year export format, how each grows from 10,000 to 100,000 entries, each year format
// against the same format of one period holding the same 100,000 entries, the custom reports
// over the same entries spread across ten years, and the peak memory. The books are read back
// from archives, as the program reads its own. The reports and the custom preview are measured
// against the print engine's own rows (bench_print's "engine_rows") at the same count, and the
// main thread's longest stall from the click on "Vorschau" of the periods overview.
#include "app/controllertree.h"
#include "app/exchangearchives.h"
#include "enginerows.h"
#include "app/entrysettings.h"
#include "journal/journalcontroller.h"
#include "journal/journalsettings.h"
#include "journal/journalwindow.h"
#include "controls/reportpreviewwindow.h"
#include "archivedbooks.h"
#include "export/periodexport.h"
#include "journal/reportrendering.h"
#include "journal/yearfiles.h"
#include "journal/yearentries.h"
#include "journal/yearreports.h"
#include "model/account.h"
#include "model/client.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/longwork.h"
#include "platform/progressdialoglongwork.h"
#include "platform/settings.h"
#include "print/printthread.h"
#include "reports/customreport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

struct Books
{
    YearPtr year;
    QList<ThelistPtr> periods;
    QList<AccountPtr> accounts;
    ThelistPtr onePeriod; // the same entries in one period
    QList<YearPtr> tenYears; // the same entries spread over ten years for the custom reports
};

Books makeBooks(int entries)
{
    Books books;
    for (int a = 0; a < 50; ++a) {
        auto account = std::make_shared<Account>();
        account->setValue(AccountKey::number, Value::text(QString::number(4000 + a * 10)));
        account->setValue(AccountKey::title, Value::text(QStringLiteral("Aufwände für Bürobedarf %1").arg(a)));
        books.accounts << account;
    }
    QList<QList<ItemPtr>> perPeriod(12);
    QList<ItemPtr> all;
    const QDateTime start(QDate(2015, 1, 1), QTime(9, 0));
    for (int i = 0; i < entries; ++i) {
        const int month = i % 12;
        auto item = std::make_shared<Item>();
        const bool expense = i % 3 != 0;
        const int tag = i % 6;
        const float gross = float((i % 997) + 0.37) * (expense ? -1.0f : 1.0f);
        const float vat = tag >= 1 && tag <= 3 ? std::abs(gross) * 0.19f / 1.19f : 0.0f;
        const float net = expense ? gross + vat : gross - vat;
        const bool unpaid = i % 10 == 0;
        item->setValue(ItemKey::title, Value::text(QStringLiteral("Überweisung Müller & Söhne %1").arg(i)));
        item->setValue(ItemKey::date, Value::date(start.addMonths(month).addDays((i * 7) % 28)));
        item->setValue(ItemKey::kind, Value::fromInt(expense ? 1 : 2));
        item->setValue(ItemKey::taxBool, Value::fromBool(tag != 0));
        item->setValue(ItemKey::taxTag, Value::fromInt(tag));
        item->setValue(ItemKey::taxPerecent, Value::fromFloat(tag ? 19 : 0));
        item->setValue(ItemKey::taxFeeGet, Value::fromFloat(expense ? vat : 0));
        item->setValue(ItemKey::taxFeePay, Value::fromFloat(expense ? 0 : vat));
        item->setValue(ItemKey::finalAmount, Value::fromFloat(gross));
        item->setValue(ItemKey::finalAmountWith, Value::fromFloat(gross));
        item->setValue(ItemKey::finalAmountWithout, Value::fromFloat(net));
        item->setValue(expense ? ItemKey::expenseWith : ItemKey::incomeWith, Value::fromFloat(gross));
        item->setValue(expense ? ItemKey::expenseWithout : ItemKey::incomeWithout, Value::fromFloat(net));
        item->setValue(ItemKey::unpaidBool, Value::fromBool(unpaid));
        item->setValue(ItemKey::openWith, Value::fromFloat(unpaid ? gross : 0));
        item->setValue(ItemKey::openWithout, Value::fromFloat(unpaid ? net : 0));
        const AccountPtr &account = books.accounts.at(i % 50);
        item->setValue(ItemKey::accountNumber, account->value(AccountKey::number));
        item->setValue(ItemKey::account, account->value(AccountKey::title));
        item->setValue(ItemKey::group, Value::text(QStringLiteral("Gebühren")));
        item->setValue(ItemKey::number, Value::text(QStringLiteral("RE-%1").arg(i)));
        perPeriod[month] << item;
        all << item;
    }
    static const char *months[12] = {"Januar", "Februar", "März", "April", "Mai", "Juni",
                                     "Juli", "August", "September", "Oktober", "November", "Dezember"};
    for (int m = 0; m < 12; ++m) {
        auto period = std::make_shared<Thelist>();
        period->setValue(ThelistKey::title, Value::text(QString::fromUtf8(months[m])));
        period->setItems(makeList<Item>(perPeriod[m]));
        books.periods << period;
    }
    books.year = std::make_shared<Year>();
    books.year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2015")));
    books.year->setThelists(makeList<Thelist>(books.periods));
    for (int y = 0; y < 10; ++y) {
        QList<ThelistPtr> periods;
        for (int m = 0; m < 12; ++m) {
            QList<ItemPtr> items;
            for (qsizetype i = y; i < perPeriod[m].size(); i += 10)
                items << perPeriod[m].at(i);
            auto period = std::make_shared<Thelist>();
            period->setItems(makeList<Item>(items));
            periods << period;
        }
        auto year = std::make_shared<Year>();
        year->setThelists(makeList<Thelist>(periods));
        books.tenYears << year;
    }
    books.onePeriod = std::make_shared<Thelist>();
    books.onePeriod->setItems(makeList<Item>(all));
    // The period's table shows its entries by date, as the year's files take them.
    books.onePeriod->setItems(makeList<Item>(YearEntries::byDate(*books.onePeriod)));
    // Read back as the program reads its books, each year and the one period on their own.
    books.year = ArchivedBooks::reread(books.year);
    books.periods = *books.year->thelists();
    for (YearPtr &year : books.tenYears)
        year = ArchivedBooks::reread(year);
    books.onePeriod = ArchivedBooks::reread(books.onePeriod);
    return books;
}

double seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of at least three runs at every size, so that the growth compares like with like;
// short tasks are repeated more often, as a millisecond task swings more from run to run.
double median(const std::function<void()> &work)
{
    const double first = seconds(work);
    const int count = first < 0.1 ? 21 : first < 1.0 ? 7 : 3;
    std::vector<double> runs{first};
    while (int(runs.size()) < count)
        runs.push_back(seconds(work));
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// Numbers in the C locale ("3.596"), whatever the user's.
void print(const QString &name, double value, int decimals = 3)
{
    std::printf("%s: %s\n", qPrintable(name), QByteArray::number(value, 'f', decimals).constData());
    std::fflush(stdout);
}

double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

struct Task
{
    QString name;
    std::function<void(const Books &)> year;
    std::function<void(const Books &)> period; // the same format over one period, or none
};

// The longest gap of a 5 ms timer on the main thread from the click on "Vorschau" of the real
// journal window to the preview shown with its visible page pictures: how long the window
// stalls while the report is made behind it.
double previewStallMs(const Books &b, Settings &settings, int kind)
{
    ControllerTree tree(settings);
    auto client = std::make_shared<Client>();
    client->setTheYears(makeList<Year>({b.year}));
    client->setAccounts(makeList<Account>(b.accounts));
    RecordList<Client> clients = makeList<Client>({client});
    tree.clients()->setContent(clients);
    tree.years()->setSelectionIndex(0);
    QWidget main;
    JournalController controller(tree, settings, &main);
    settings.setBool(EntrySettings::firstStepsDone, true);
    settings.setBool(JournalSettings::patience, true);
    controller.openJournalWindow();
    controller.journalButtonTagAction(kind);
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    QTimer::singleShot(0, controller.journalWindow()->previewButton(), &QPushButton::click);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The records are copied a slice per turn before the job starts; the button comes back
    // at its end.
    while (LongWork::current().busy() || !controller.journalWindow()->previewButton()->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The window comes a turn or two after the job's end.
    const qint64 ended = clock.elapsed();
    while (!controller.previewWindow()->isVisible() && clock.elapsed() < ended + 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!controller.previewWindow()->isVisible())
        std::fprintf(stderr, "the preview of report %d was not shown\n", kind);
    // The pictures in view are rendered once the strip is shown.
    const qint64 shown = clock.elapsed();
    while (clock.elapsed() < shown + 300)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    if (controller.previewWindow()->thumbnails()->count() == 0)
        std::fprintf(stderr, "no preview of report %d\n", kind);
    return double(longest);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("kolvar.*.debug=false\nkolvar.print=false"));
    QApplication app(argc, argv);
    // As the program runs its long work: on the print thread, behind the progress dialog.
    LongWork::setRunner(&PrintThread::submit);
    ProgressDialogLongWork longWork;
    LongWork::setCurrent(&longWork);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir scratch;
    Settings settings(scratch.filePath(QStringLiteral("bench.conf")));
    settings.setBool(QStringLiteral("showUnpaidOption"), true);
    const auto report = [&settings](int kind) {
        return [&settings, kind](const Books &b) {
            YearReports::Input in = ReportRendering::input(settings, b.year, b.periods, b.accounts,
                                                           QStringLiteral("&euro;"), QDate(2016, 1, 10));
            const QByteArray pdf = ReportRendering::pdf(
                YearReports::generate(kind, in, ReportRendering::texts(settings)));
            if (pdf.isEmpty())
                std::fprintf(stderr, "no PDF of report %d\n", kind);
        };
    };
    const QString target = scratch.filePath(QStringLiteral("out"));
    const auto yearFile = [&target](qint64 kind) {
        return [&target, kind](const Books &b) {
            YearFiles::Input in;
            in.yearLabel = QStringLiteral("2015");
            in.periods = b.periods;
            in.title = QStringLiteral("2015");
            in.datev.consultantNumber = QStringLiteral("1001");
            in.datev.clientNumber = QStringLiteral("2002");
            in.openSums = true;
            in.now = QDateTime::currentDateTime();
            in.locale = QLocale();
            const YearFiles::Outcome outcome = YearFiles::write(kind, target, in);
            if (!outcome.error.isEmpty())
                std::fprintf(stderr, "%s\n", qPrintable(outcome.error));
        };
    };
    const auto periodFile = [&target](int kind) {
        return [&target, kind](const Books &b) {
            PeriodExport::Input in;
            in.year = b.year;
            in.period = b.onePeriod;
            in.arranged = *b.onePeriod->items();
            in.datev.consultantNumber = QStringLiteral("1001");
            in.datev.clientNumber = QStringLiteral("2002");
            in.openSums = true;
            in.now = QDateTime::currentDateTime();
            in.locale = QLocale();
            const PeriodExport::Outcome outcome = PeriodExport::write(kind, target, in);
            if (!outcome.error.isEmpty())
                std::fprintf(stderr, "%s\n", qPrintable(outcome.error));
        };
    };
    // The year archive as the journal writes it, the period's as the shell exports one.
    const auto archiveFile = [](const QString &target, bool year) {
        return [&target, year](const Books &b) {
            const QString error = year ? ExchangeArchives::writeYear(target, b.year)
                                       : ExchangeArchives::writePeriod(target, b.onePeriod);
            if (!error.isEmpty())
                std::fprintf(stderr, "%s\n", qPrintable(error));
        };
    };
    // The custom reports over ten years: gather, filter by dates, account and comment, totals.
    const auto customFilter = [](const Books &b) {
        CustomReport::Filter filter;
        filter.begin = QDate(2015, 1, 1);
        filter.end = QDate(2015, 12, 31);
        filter.filterAccount = true;
        filter.account = QStringLiteral("aufwande fur burobedarf 7");
        filter.filterCustom = true;
        filter.searchString = QStringLiteral("miete");
        const auto entries = CustomReport::apply(filter, CustomReport::gather(b.tenYears));
        volatile double total = CustomReport::totals(entries).finalAmountWith;
        (void)total;
    };
    const auto customPreview = [](const Books &b) {
        CustomReport::ReportInput in;
        in.reportTitle = QStringLiteral("Bericht");
        in.begin = QDate(2015, 1, 1);
        in.end = QDate(2015, 12, 31);
        in.withItems = true;
        in.currency = QStringLiteral("&euro;");
        in.entries = CustomReport::gather(b.tenYears);
        if (CustomReport::reportPdf(in).isEmpty())
            std::fprintf(stderr, "no custom report PDF\n");
    };
    const auto customXlsx = [&target](const Books &b) {
        const QString error = CustomReport::writeWorkbook(
            target, QStringLiteral("Bericht"), CustomReport::gather(b.tenYears), true);
        if (!error.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(error));
    };
    const QList<Task> tasks = {
        {QStringLiteral("custom_filter"), customFilter, {}},
        {QStringLiteral("custom_preview"), customPreview, {}},
        {QStringLiteral("custom_xlsx"), customXlsx, periodFile(PeriodExport::Workbook)},
        {QStringLiteral("year_datev"), yearFile(99), periodFile(PeriodExport::Datev)},
        {QStringLiteral("year_csv"), yearFile(2), periodFile(PeriodExport::Csv)},
        {QStringLiteral("year_csvmac"), yearFile(9), periodFile(PeriodExport::CsvMac)},
        {QStringLiteral("year_xml"), yearFile(3), periodFile(PeriodExport::Xml)},
        {QStringLiteral("year_xlsx"), yearFile(5), periodFile(PeriodExport::Workbook)},
        {QStringLiteral("report_kolvar"), report(YearReports::Turnover), {}},
        {QStringLiteral("report_uebersicht"), report(YearReports::PeriodsOverview), {}},
        {QStringLiteral("report_steuern"), report(YearReports::Taxes), {}},
        {QStringLiteral("report_gewinnermittlung"), report(YearReports::ProfitDetermination), {}},
        {QStringLiteral("year_kvdby"), archiveFile(target, true), archiveFile(target, false)},
    };
    // Names given on the command line run only those tasks (the reports take minutes);
    // "report_uebersicht_100k_stall_ms" alone measures only the stall.
    const QStringList only = QCoreApplication::arguments().mid(1);
    const QString stallOnly = QStringLiteral("report_uebersicht_100k_stall_ms");
    if (only == QStringList{stallOnly}) {
        print(stallOnly, previewStallMs(makeBooks(100000), settings, YearReports::PeriodsOverview), 0);
        return 0;
    }
    const Books small = makeBooks(10000);
    const Books large = makeBooks(100000);
    const auto printsPages = [](const QString &name) {
        return name.startsWith(QLatin1String("report_")) || name == QLatin1String("custom_preview");
    };
    // The print engine's own rows at the same counts, in the same run and clock: the reports
    // are measured against them.
    double engineSmall = 0;
    double engineLarge = 0;
    if (std::any_of(tasks.begin(), tasks.end(), [&](const Task &task) {
            return printsPages(task.name) && (only.isEmpty() || only.contains(task.name));
        })) {
        const PrinterItems rowsSmall = EngineRows::items(10000);
        EngineRows::pdf(rowsSmall);
        engineSmall = median([&] { EngineRows::pdf(EngineRows::items(10000)); });
        engineLarge = median([&] { EngineRows::pdf(EngineRows::items(100000)); });
        print(QStringLiteral("engine_rows_10k_s"), engineSmall);
        print(QStringLiteral("engine_rows_100k_s"), engineLarge);
        print(QStringLiteral("engine_rows_growth"), engineLarge / engineSmall, 2);
    }
    for (const Task &task : tasks) {
        if (!only.isEmpty() && !only.contains(task.name))
            continue;
        task.year(small); // warm-up: fonts, caches and the allocator's first pages
        const double smallSeconds = median([&] { task.year(small); });
        const double largeSeconds = median([&] { task.year(large); });
        print(task.name + QStringLiteral("_10k_s"), smallSeconds);
        print(task.name + QStringLiteral("_100k_s"), largeSeconds);
        print(task.name + QStringLiteral("_growth"), largeSeconds / smallSeconds, 2);
        if (printsPages(task.name)) {
            print(task.name + QStringLiteral("_vs_engine_rows_10k"), smallSeconds / engineSmall, 2);
            print(task.name + QStringLiteral("_vs_engine_rows_100k"), largeSeconds / engineLarge, 2);
        }
        if (task.name == QLatin1String("report_uebersicht")) {
            print(QStringLiteral("report_uebersicht_100k_stall_ms"),
                  previewStallMs(large, settings, YearReports::PeriodsOverview), 0);
        }
        if (task.period) {
            const double periodSeconds = median([&] { task.period(large); });
            print(task.name + QStringLiteral("_vs_period"), largeSeconds / periodSeconds, 2);
        }
    }
    print(QStringLiteral("peak_rss_mb"), peakMemoryMb(), 0);
    return 0;
}
