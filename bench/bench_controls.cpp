// Two costs of the custom controls in their windows. Prints "name: value" lines (C locale).
//
// overlay_vs_grab: the frosted overlay laid over the main window's content as the entry window
// opens (AddController::fadeNewViewIn, painted), against one grab() of that window; the window
// is built as the program builds it, 1600 × 1000, showing a period of 100,000 entries.
//
// searchrows_vs_plain: every cell of 100,000 rows of the search sheet painted through the
// table's delegate over the list with its transformer columns (kind image, open-item colour,
// VAT in parentheses, cash-book mark), against the same cells as ready-made texts.
//
// Times are the main thread's processor time; each figure is the median of several runs.
#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "entries/addcontroller.h"
#include "journal/journalcontroller.h"
#include "model/client.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/listcontroller.h"
#include "plainmodel.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/mainwindow.h"
#include "shell/programinstall.h"

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

void print(const char *name, double value)
{
    std::printf("%s: %s\n", name, QByteArray::number(value, 'f', 3).constData());
    std::fflush(stdout);
}

// Entries of every kind the search sheet tells apart: expenses and income, open items, VAT,
// entries taken into a cash book.
QList<ItemPtr> makeEntries(int count)
{
    static const char *titles[] = {"Büromaterial", "Miete Büro", "Honorar Projekt", "Telefon",
                                   "Porto", "Fahrtkosten", "Bewirtung", "Software-Lizenz"};
    QList<ItemPtr> entries;
    entries.reserve(count);
    for (int n = 0; n < count; ++n) {
        auto item = std::make_shared<Item>();
        const bool income = n % 3 == 0;
        const float gross = float((n * 37) % 100000) / 100.0f + 1.0f;
        Properties &p = item->properties();
        p.set(ItemKey::kind, Value::fromInt(income ? 2 : 1));
        p.set(ItemKey::title, Value::text(QString::fromUtf8(titles[n % 8]) + QLatin1Char(' ') +
                                          QString::number(n % 500)));
        p.set(ItemKey::group, Value::text(QStringLiteral("Büro")));
        p.set(ItemKey::account, Value::text(QStringLiteral("Bürobedarf")));
        p.set(ItemKey::accountNumber, Value::text(QString::number(4930 + n % 7)));
        p.set(ItemKey::number, Value::text(QString::number(n)));
        p.set(ItemKey::misc1, Value::text(QStringLiteral("RE-%1").arg(10000 + n)));
        p.set(ItemKey::date, Value::date(725846400.0 + n * 300.0));
        p.set(ItemKey::finalAmountWith, Value::fromFloat(income ? gross : -gross));
        p.set(ItemKey::taxFee, Value::fromFloat(gross * 0.19f / 1.19f));
        p.set(ItemKey::unpaidBool, Value::fromBool(n % 7 == 0));
        if (n % 11 == 0)
            p.set(ItemKey::misc9, Value::text(QStringLiteral("isKassenbuch")));
        entries.append(item);
    }
    return entries;
}

const int kRowHeight = 24;

// Milliseconds to paint every cell of the rows [first, end), each column 90 pixels wide.
double paintRows(QAbstractItemDelegate &delegate, const QAbstractItemModel &model,
                 const QTableView &view, int first, int end)
{
    return PlainRows::paintRows(delegate, model, view, first, end,
                                QList<int>(model.columnCount(), 90), kRowHeight);
}

void searchRows(int rows, int runs)
{
    ControllerTree tree(Settings::shared());
    QWidget mainWindow;
    JournalController journal(tree, Settings::shared(), &mainWindow);
    ListController *search = journal.tempItemsController();
    QList<RecordPtr> records;
    for (const ItemPtr &item : makeEntries(rows))
        records.append(item);
    search->addObjects(records);
    const PlainModel plain(*search);
    QTableView view;
    QStyledItemDelegate delegate;
    // Warm-up: fonts, images and glyph caches.
    paintRows(delegate, *search, view, 0, 500);
    paintRows(delegate, plain, view, 0, 500);
    // The two in turns, a block at a time, so that both meet the same conditions.
    const int block = 10000;
    QList<double> ratios;
    QList<double> transformed;
    QList<double> texts;
    for (int run = 0; run < runs; ++run) {
        double withTransformers = 0;
        double withTexts = 0;
        for (int first = 0; first < rows; first += block) {
            const int end = std::min(rows, first + block);
            withTransformers += paintRows(delegate, *search, view, first, end);
            withTexts += paintRows(delegate, plain, view, first, end);
        }
        transformed.append(withTransformers);
        texts.append(withTexts);
        ratios.append(withTransformers / withTexts);
    }
    print("searchrows_ms", median(transformed));
    print("plainrows_ms", median(texts));
    print("searchrows_vs_plain", median(ratios));
}

void overlay(int entries, int runs)
{
    ScriptedAlerts alerts;
    alerts.answer(0);
    KolvarAppDelegate delegate(Settings::shared());
    MainWindow window(&delegate);
    AddController *add = installProgram(window, delegate, Settings::shared());
    delegate.awakeFromNib(&window);
    const QDeadlineTimer migration(10000);
    while (!Settings::shared().boolForKey(Migration::doneKey) && !migration.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!delegate.currentClient())
        delegate.createClient();

    auto period = std::make_shared<Thelist>();
    period->setValue(ThelistKey::title, Value::text(QStringLiteral("Januar")));
    period->setItems(makeList<Item>(makeEntries(entries)));
    auto year = std::make_shared<Year>();
    year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2026")));
    year->setThelists(makeList<Thelist>({period}));
    delegate.currentClient()->setTheYears(makeList<Year>({year}));

    window.resize(1600, 1000);
    window.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // Warm-up of both.
    window.grab();
    add->fadeNewViewIn();
    QCoreApplication::processEvents();
    // What was measured, for the reader of the figures.
    if (auto *blurred = window.findChild<QWidget *>(QStringLiteral("blurredView")))
        std::fprintf(stderr, "window %dx%d, overlay %dx%d %s\n", window.width(), window.height(),
                     blurred->width(), blurred->height(),
                     blurred->isVisible() ? "shown" : "hidden");

    add->fadeNewViewOut();
    QCoreApplication::processEvents();

    QList<double> ratios;
    QList<double> fades;
    QList<double> grabs;
    for (int run = 0; run < runs; ++run) {
        double start = threadMilliseconds();
        const QPixmap picture = window.grab();
        const double grab = threadMilliseconds() - start;
        start = threadMilliseconds();
        add->fadeNewViewIn();
        QCoreApplication::processEvents();
        const double fade = threadMilliseconds() - start;
        add->fadeNewViewOut();
        QCoreApplication::processEvents();
        if (picture.isNull())
            std::fprintf(stderr, "no picture of the window\n");
        grabs.append(grab);
        fades.append(fade);
        ratios.append(fade / grab);
    }
    print("window_grab_ms", median(grabs));
    print("overlay_fade_in_ms", median(fades));
    print("overlay_vs_grab", median(ratios));
    alerts.answer(0);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir home;
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).removeRecursively();
    Settings::resetShared(home.filePath(QStringLiteral("Kolvar.conf")));

    overlay(100000, 15);
    searchRows(100000, 5);
    return 0;
}
