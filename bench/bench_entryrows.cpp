// Paints every cell of an entries table into an image, 10,000 and then 100,000 entries, once
// through the entry row delegate over the list controller with its transformer columns and once
// through a plain delegate over a model of ready-made texts. Prints "name: value" lines; times
// are the painting thread's processor time, the best of five runs of each block of 10,000 rows,
// so that other work on the machine counts as little as it can.
#include "controls/entryrowcolumns.h"
#include "controls/notificationtablecellview.h"
#include "model/item.h"
#include "platform/listcontroller.h"
#include "plainmodel.h"
#include "platform/settings.h"

#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <numeric>
#include <ctime>

namespace {

const int kRowHeight = 24;
const QList<int> kWidths = {52, 90, 90, 220, 120, 140, 90, 60};

QList<ItemPtr> makeEntries(int count)
{
    static const char *titles[] = {"Büromaterial", "Miete Büro", "Honorar Projekt", "Telefon",
                                   "Porto", "Fahrtkosten", "Bewirtung", "Software-Lizenz"};
    static const char *groups[] = {"Büro", "Reise", "Einnahmen", "Kommunikation"};
    static const float rates[] = {19, 7, 16};
    QList<ItemPtr> entries;
    entries.reserve(count);
    for (int n = 0; n < count; ++n) {
        auto item = std::make_shared<Item>();
        const bool income = n % 3 == 0;
        const float gross = float((n * 37) % 100000) / 100.0f + 1.0f;
        const int tag = n % 5 + 1;
        Properties &p = item->properties();
        p.set(QStringLiteral("kind"), Value::fromInt(income ? 2 : 1));
        p.set(QStringLiteral("title"), Value::text(QString::fromUtf8(titles[n % 8]) + QLatin1Char(' ') +
                                                   QString::number(n % 500)));
        p.set(QStringLiteral("group"), Value::text(QString::fromUtf8(groups[n % 4])));
        p.set(QStringLiteral("account"), Value::text(QStringLiteral("Bürobedarf")));
        p.set(QStringLiteral("accountNumber"), Value::text(QString::number(4930 + n % 7)));
        p.set(QStringLiteral("misc1"), Value::text(QStringLiteral("RE-%1").arg(10000 + n)));
        p.set(QStringLiteral("date"), Value::date(725846400.0 + n * 300.0));
        p.set(QStringLiteral("finalAmountWith"), Value::fromFloat(income ? gross : -gross));
        p.set(QStringLiteral("taxBool"), Value::fromBool(true));
        p.set(QStringLiteral("taxTag"), Value::fromInt(tag));
        p.set(QStringLiteral("taxPerecent"), Value::fromFloat(tag <= 3 ? rates[tag - 1] : 0));
        if (n % 10 == 0)
            p.set(QStringLiteral("filePath"),
                  Value::text(QStringLiteral("/home/nutzer/Dokumente/RE-%1_1700000000.pdf").arg(n)));
        entries.append(item);
    }
    return entries;
}

QList<ListController::Column> entryColumns()
{
    const auto date = [](const Value &v) {
        const QDateTime d = v.toDateTime();
        return d.isValid() ? QLocale().toString(d.date(), QLocale::ShortFormat) : QString();
    };
    const auto amount = [](const Value &v) {
        return v.isNull() ? QString() : QLocale().toString(v.floatValue(), 'f', 2);
    };
    return {EntryRowColumns::attachmentColumn(),
            {QStringLiteral("date"), QStringLiteral("Datum"), Value::Kind::Date, date},
            {QStringLiteral("misc1"), QStringLiteral("Beleg")},
            {QStringLiteral("title"), QStringLiteral("Bezeichnung")},
            {QStringLiteral("group"), QStringLiteral("Kategorie")},
            {QStringLiteral("account"), QStringLiteral("Konto")},
            {QStringLiteral("finalAmountWith"), QStringLiteral("Brutto"), Value::Kind::Float, amount},
            EntryRowColumns::taxMarkColumn()};
}

const int kChunk = 10000;
const int kRuns = 5;

double paintRows(QAbstractItemDelegate &delegate, const QAbstractItemModel &model,
                 const QTableView &view, int first, int end)
{
    return PlainRows::paintRows(delegate, model, view, first, end, kWidths, kRowHeight);
}

struct Painting
{
    QAbstractItemDelegate *delegate;
    const QAbstractItemModel *model;
};

// Milliseconds to paint each whole model. Every block of 10,000 rows is painted a few times, the
// tables in turns, and counts with its best time: the tables are compared under like conditions,
// and a long one is not measured worse than a short one for the other work the machine did
// meanwhile.
QList<double> paintAll(const QList<Painting> &paintings, const QTableView &view)
{
    QList<QList<double>> best;
    for (const Painting &painting : paintings)
        best.append(QList<double>((painting.model->rowCount() + kChunk - 1) / kChunk,
                                  std::numeric_limits<double>::max()));
    for (int run = 0; run < kRuns; ++run) {
        for (qsizetype chunk = 0;; ++chunk) {
            bool painted = false;
            for (qsizetype i = 0; i < paintings.size(); ++i) {
                if (chunk >= best.at(i).size())
                    continue;
                const int first = int(chunk) * kChunk;
                const int end = std::min(paintings.at(i).model->rowCount(), first + kChunk);
                const double time = paintRows(*paintings.at(i).delegate, *paintings.at(i).model,
                                              view, first, end);
                best[i][chunk] = std::min(best.at(i).at(chunk), time);
                painted = true;
            }
            if (!painted)
                break;
        }
    }
    QList<double> totals;
    for (const QList<double> &times : best)
        totals.append(std::accumulate(times.begin(), times.end(), 0.0));
    return totals;
}

// A list controller of `count` entries with the main window's columns.
std::unique_ptr<ListController> entriesController(int count)
{
    auto controller = std::make_unique<ListController>();
    controller->setObjectClass<Item>();
    controller->setColumns(entryColumns());
    QList<RecordPtr> records;
    for (const ItemPtr &item : makeEntries(count))
        records.append(item);
    controller->addObjects(records);
    return controller;
}

void print(const char *name, double value)
{
    std::printf("%s: %s\n", name, QByteArray::number(value, 'f', 2).constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir home;
    Settings::resetShared(home.filePath(QStringLiteral("Kolvar.conf")));
    QTableView view;

    NotificationTableCellView entryDelegate(&view);
    entryDelegate.setButtons({QXTableViewActionButton(1, &EntryRowColumns::infoImage),
                              QXTableViewActionButton(2, &EntryRowColumns::attachmentImage, true)});
    QStyledItemDelegate plainDelegate;

    // Warm-up: fonts, images and glyph caches.
    {
        const std::unique_ptr<ListController> few = entriesController(500);
        const PlainModel plain(*few);
        paintRows(entryDelegate, *few, view, 0, few->rowCount());
        paintRows(plainDelegate, plain, view, 0, plain.rowCount());
    }

    double entry10k = 0;
    double plain10k = 0;
    {
        const std::unique_ptr<ListController> entries = entriesController(10000);
        const PlainModel plain(*entries);
        const QList<double> times =
            paintAll({{&entryDelegate, entries.get()}, {&plainDelegate, &plain}}, view);
        entry10k = times.at(0);
        plain10k = times.at(1);
    }
    print("entry_rows_ms_10k", entry10k);
    print("plain_rows_ms_10k", plain10k);
    print("entry_vs_plain", entry10k / plain10k);

    const std::unique_ptr<ListController> entries = entriesController(100000);
    const double entry100k = paintAll({{&entryDelegate, entries.get()}}, view).first();
    print("entry_rows_ms_100k", entry100k);
    print("growth_10k_to_100k", entry100k / entry10k);
    return 0;
}
