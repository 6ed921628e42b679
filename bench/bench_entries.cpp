// The entries of one client's period under the entries controller with a table view attached
// offscreen, 10,000 and 100,000 entries: the VAT calculation of every entry against writing the
// same thirteen values without arithmetic, a search filter against a plain loop over the titles,
// sorting by title, by gross amount and by date against std::stable_sort of the extracted keys
// (titles with the same collator), storing one entry against one rearrangement of its period,
// the title field's suggestions for a two-letter prefix among 100,000 distinct titles
// against a startsWith loop over them, and one new title put into the suggestions at 10,000 and
// 100,000 titles.
// Prints "name: value" lines; times are the thread's processor time, best of several runs.
#include "app/titlesuggestions.h"
#include "entries/entrysession.h"
#include "entries/entrywindow.h"
#include "entries/vatcalculation.h"
#include "model/item.h"
#include "model/thelist.h"
#include "model/year.h"
#include "model/recordkeys.h"
#include "platform/binder.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"

#include <QApplication>
#include <QCollator>
#include <QCompleter>
#include <QEventLoop>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>

namespace {

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The best time of `run`; `reset` (untimed) brings the state back after each round. Short runs
// get more rounds: a millisecond is easily disturbed.
double best(const std::function<void()> &run, const std::function<void()> &reset = {},
            int rounds = 3)
{
    double fastest = std::numeric_limits<double>::max();
    for (int round = 0; round < rounds; ++round) {
        const double start = threadMilliseconds();
        run();
        fastest = std::min(fastest, threadMilliseconds() - start);
        if (reset)
            reset();
    }
    return fastest;
}

RecordList<Item> makeEntries(int count)
{
    static const char *titles[] = {"Büromaterial", "Miete Büro",     "Honorar Projekt",
                                   "Telefon",      "Porto",          "Fahrtkosten",
                                   "Bewirtung",    "Software-Lizenz"};
    RecordList<Item> entries = makeList<Item>();
    entries->reserve(count);
    for (int n = 0; n < count; ++n) {
        auto item = std::make_shared<Item>();
        item->setValue(ItemKey::kind, Value::fromInt(n % 3 == 0 ? 2 : 1));
        item->setValue(ItemKey::taxBool, Value::fromBool(n % 4 != 0));
        item->setValue(ItemKey::taxTag, Value::fromInt(n % 2 + 1));
        item->setValue(ItemKey::unpaidBool, Value::fromBool(n % 7 == 0));
        // About one title in a hundred holds the search text.
        const QString title = QString::fromUtf8(titles[n % 8]) + QLatin1Char(' ') +
                              QString::number(n % 997) +
                              (n % 100 == 42 ? QStringLiteral(" Gesucht") : QString());
        item->setValue(ItemKey::title, Value::text(title));
        item->setValue(ItemKey::amount, Value::fromFloat(float((n * 37) % 100000) / 100.0f + 1));
        item->setValue(ItemKey::finalAmountWith,
                       Value::fromFloat(float((n * 7919) % 100003) / 100.0f - 300));
        item->setValue(ItemKey::date, Value::date(double(n % 365) * 86400.0));
        entries->append(item);
    }
    return entries;
}

struct Figures
{
    double recalc = 0, plainWrites = 0, filter = 0, plainFilter = 0, sort = 0, stdSort = 0;
    double sortAmount = 0, stdSortAmount = 0, sortDate = 0, stdSortDate = 0, store = 0;
    double rearrange = 0, sortDateFirst = 0;
};

Figures measure(int count)
{
    const RecordList<Item> entries = makeEntries(count);
    ListController controller;
    controller.setObjectClass<Item>();
    controller.setColumns({{ItemKey::title, QStringLiteral("Bezeichnung")}});
    controller.setContent(entries);
    QTableView view;
    Binder::attachView(&view, &controller);
    view.resize(800, 600);
    view.show();

    Figures f;
    const VatRates rates{19.0f, 7.0f, std::nullopt};
    f.recalc = best([&] {
        for (const ItemPtr &item : *entries)
            VatCalculation::calculate(*item, float(item->floatValue(ItemKey::amount)), rates);
        controller.refresh();
    });
    const QString keys[] = {ItemKey::taxPerecent,        ItemKey::taxFee,
                            ItemKey::taxFeeGet,          ItemKey::taxFeePay,
                            ItemKey::incomeWith,         ItemKey::incomeWithout,
                            ItemKey::expenseWith,        ItemKey::expenseWithout,
                            ItemKey::finalAmount,        ItemKey::finalAmountWith,
                            ItemKey::finalAmountWithout, ItemKey::openWith,
                            ItemKey::openWithout};
    f.plainWrites = best([&] {
        for (const ItemPtr &item : *entries) {
            const float sum = float(item->floatValue(ItemKey::amount));
            for (const QString &key : keys)
                item->setValue(key, Value::fromFloat(sum));
        }
        controller.refresh();
    });

    // As the search field filters: by the text typed, over the titles.
    const QString search = QStringLiteral("Gesucht");
    f.filter = best(
        [&] {
            controller.setFilterPredicate(
                ListController::searchPredicate({ItemKey::title}, search));
        },
        [&] { controller.setFilterPredicate(nullptr); }, 9);
    QStringList titles;
    for (const ItemPtr &item : *entries)
        titles.append(item->text(ItemKey::title));
    f.plainFilter = best(
        [&] {
            qsizetype hits = 0;
            for (const QString &title : titles)
                hits += title.contains(search, Qt::CaseInsensitive);
            volatile qsizetype sink = hits;
            (void)sink;
        },
        {}, 9);

    f.sort = best([&] { controller.setSortDescriptors({{ItemKey::title}}); },
                  [&] { controller.setSortDescriptors({}); });
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    f.stdSort = best([&] {
        QStringList sorted = titles;
        std::stable_sort(sorted.begin(), sorted.end(), collator);
    });

    f.sortAmount = best(
        [&] {
            controller.setSortDescriptors({{ItemKey::finalAmountWith, false}});
        },
        [&] { controller.setSortDescriptors({}); });
    QList<float> amounts;
    for (const ItemPtr &item : *entries)
        amounts.append(float(item->floatValue(ItemKey::finalAmountWith)));
    f.stdSortAmount = best([&] {
        QList<float> sorted = amounts;
        std::stable_sort(sorted.begin(), sorted.end(), std::greater<float>());
    });

    // The first sort by a column reads every record; sorting by it again reads only the
    // records changed since.
    f.sortDateFirst = best([&] { controller.setSortDescriptors({{ItemKey::date}}); },
                           [&] { controller.setSortDescriptors({}); }, 1);
    f.sortDate = best([&] { controller.setSortDescriptors({{ItemKey::date}}); },
                      [&] { controller.setSortDescriptors({}); });
    QList<double> dates;
    for (const ItemPtr &item : *entries)
        dates.append(item->value(ItemKey::date).floatValue());
    f.stdSortDate = best([&] {
        QList<double> sorted = dates;
        std::stable_sort(sorted.begin(), sorted.end());
    });

    // Storing an entry as the entry window does, in the period sorted by date: the stored entry
    // is calculated and the period rearranged.
    QTemporaryDir home;
    Settings settings(home.filePath(QStringLiteral("bench.conf")));
    EntrySession session(settings);
    controller.setSortDescriptors({{ItemKey::date}});
    const ItemPtr stored = entries->at(count / 2);
    f.store = best(
        [&] {
            session.open(stored);
            stored->setValue(ItemKey::amount, Value::fromFloat(12.5f));
            (void)session.store(QStringLiteral("12,5"), rates);
            controller.refresh(stored);
            controller.rearrangeObjects();
        },
        [&] { stored->setValue(ItemKey::amount, Value::fromFloat(1.0f)); });
    f.rearrange = best([&] { controller.rearrangeObjects(); });
    return f;
}

// Gathers the titles of `items`, held in one period of one year, as the program does at start.
void gatherTitles(TitleSuggestions &suggestions, const RecordList<Item> &items)
{
    auto period = std::make_shared<Thelist>();
    period->setItems(items);
    auto year = std::make_shared<Year>();
    year->setThelists(makeList<Thelist>({period}));
    QEventLoop gathering;
    QObject::connect(&suggestions, &TitleSuggestions::gathered, &gathering, &QEventLoop::quit);
    suggestions.getTitles({year});
    gathering.exec();
}

// The suggestions of the title field for "bü" among `count` distinct titles, as the entry window
// offers them, against a plain startsWith loop; {completer, loop} in milliseconds.
std::pair<double, double> measureSuggestions(int count)
{
    static const char *words[] = {"Büromaterial", "Bürostuhl",   "Miete",     "Honorar",
                                  "Telefon",      "Porto",       "Fahrtkosten", "Bewirtung",
                                  "Software",     "Abonnement", "Zeitschrift", "Reise"};
    RecordList<Item> items = makeList<Item>();
    QStringList titles;
    titles.reserve(count);
    for (int n = 0; n < count; ++n) {
        titles.append(QString::fromUtf8(words[n % 12]) + QLatin1Char(' ') + QString::number(n));
        auto item = std::make_shared<Item>();
        item->setValue(ItemKey::title, Value::text(titles.last()));
        items->append(item);
    }
    TitleSuggestions suggestions;
    gatherTitles(suggestions, items);

    ListController entries;
    EntryWindow window(&entries);
    window.setTitleSuggestions(&suggestions);
    const QString prefix = QStringLiteral("bü");
    const double completer = best(
        [&] {
            QCompleter *titles = window.titleCompleter();
            titles->setCompletionPrefix(prefix);
            volatile int found = titles->completionCount();
            (void)found;
        },
        // A fresh completer each round: it keeps what it found for a prefix.
        [&] { window.setTitleSuggestions(&suggestions); }, 9);
    const double loop = best(
        [&] {
            int found = 0;
            for (const QString &title : titles)
                found += title.startsWith(prefix, Qt::CaseInsensitive);
            volatile int sink = found;
            (void)sink;
        },
        {}, 9);
    return {completer, loop};
}

// One stored entry's new title among `count` titles, as the entry window has them: the list and
// the title field's completer with its sorted view, which has answered a prefix once. Milliseconds
// for one title, best of several.
double measureTitleInsert(int count)
{
    QStringList titles;
    titles.reserve(count);
    for (int n = 0; n < count; ++n)
        titles.append(QStringLiteral("Beleg %1").arg(n * 7919 % count, 6, 10, QLatin1Char('0')));
    RecordList<Item> items = makeList<Item>();
    for (const QString &title : titles) {
        auto item = std::make_shared<Item>();
        item->setValue(ItemKey::title, Value::text(title));
        items->append(item);
    }
    TitleSuggestions suggestions;
    gatherTitles(suggestions, items);

    ListController entries;
    EntryWindow window(&entries);
    window.setTitleSuggestions(&suggestions);
    window.titleCompleter()->setCompletionPrefix(QStringLiteral("be"));
    volatile int found = window.titleCompleter()->completionCount();
    (void)found;
    int next = 0;
    // Each round a title not yet listed, in the middle of the order.
    return best(
        [&] {
            suggestions.addNewTitle(
                {{QStringLiteral("title"),
                  QStringLiteral("Beleg %1a").arg(count / 2 + next, 6, 10, QLatin1Char('0'))}});
        },
        [&] { ++next; }, 15);
}

// Machine-readable whatever the user's locale: a point as decimal mark.
void print(const char *name, double value)
{
    std::printf("%s: %s\n", name, QByteArray::number(value, 'f', 3).constData());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Figures small = measure(10000);
    const Figures large = measure(100000);

    print("recalc_10k_ms", small.recalc);
    print("plain_writes_10k_ms", small.plainWrites);
    print("recalc_vs_plain_writes", small.recalc / small.plainWrites);
    print("recalc_growth", large.recalc / small.recalc);
    print("filter_100k_ms", large.filter);
    print("plain_filter_100k_ms", large.plainFilter);
    print("filter_vs_plain_loop", large.filter / large.plainFilter);
    print("filter_growth", large.filter / small.filter);
    print("plain_filter_growth", large.plainFilter / small.plainFilter);
    print("sort_title_100k_ms", large.sort);
    print("std_sort_title_100k_ms", large.stdSort);
    print("sort_title_vs_std_sort", large.sort / large.stdSort);
    print("sort_amount_100k_ms", large.sortAmount);
    print("std_sort_amount_100k_ms", large.stdSortAmount);
    print("sort_amount_vs_std_sort", large.sortAmount / large.stdSortAmount);
    print("sort_growth_vs_std_sort_growth",
          (large.sort / small.sort) / (large.stdSort / small.stdSort));
    print("store_100k_ms", large.store);
    print("rearrange_100k_ms", large.rearrange);
    print("store_vs_rearrange", large.store / large.rearrange);
    print("sort_date_first_100k_ms", large.sortDateFirst);
    print("sort_date_100k_ms", large.sortDate);
    print("std_sort_date_100k_ms", large.stdSortDate);
    print("sort_date_vs_std_sort", large.sortDate / large.stdSortDate);
    const auto [suggest, plainLoop] = measureSuggestions(100000);
    print("suggest_100k_ms", suggest);
    print("plain_prefix_loop_100k_ms", plainLoop);
    print("suggest_vs_plain_loop", suggest / plainLoop);
    const double insertSmall = measureTitleInsert(10000);
    const double insertLarge = measureTitleInsert(100000);
    print("title_insert_10k_ms", insertSmall);
    print("title_insert_100k_ms", insertLarge);
    print("title_insert_growth_10k_100k", insertLarge / insertSmall);
    return 0;
}
