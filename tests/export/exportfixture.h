/*
 * Builds fixed records for the export tests. entries() turns a table of Entry rows into items
 * through makeItem, period() puts items into a period titled "März", and year() makes a labelled
 * year. The two are not linked here; a caller that needs the period inside the year has to attach
 * it.
 */
#pragma once

#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"

#include <QDateTime>
#include <QTimeZone>

// Entries of one March 2015 period whose texts and amounts reach every rule of the writers:
// umlauts, "€", „“, quotes, ";", ",", a line break, a form feed, "→", a 120-character title,
// unpaid, no VAT, an own DATEV contra account, amounts around 1000 and on rounding ties.
namespace ExportFixture {

// Filled by position in entries(), so the order of the members is part of the table: inserting or
// moving one shifts the values of the rows. Members with a default come last, which lets a row
// stop after net.
struct Entry
{
    QDateTime date;
    int kind;
    QString title;
    QString misc1;
    QString number;
    QString group;
    QString accountNumber;
    QString account;
    bool tax;
    int tag;
    float rate;
    float gross;
    float net;
    bool unpaid = false;
    bool custom = false;
    QString customAccount = {};
    QString customKey = {};
    QString comment = {};
};

// The zone is named explicitly, so an entry's local date and hour do not depend on the zone of the
// machine running the tests.
inline QDateTime berlin(int year, int month, int day, int hour = 10, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Europe/Berlin"));
}

// Copies the amounts as given and calculates nothing, so rows may hold combinations such as tag 1
// and 19 % with VAT off and net equal to gross. Signs must already be in the row: expenses are
// negative.
inline ItemPtr makeItem(const Entry &e)
{
    auto item = std::make_shared<Item>();
    item->setValue(ItemKey::date, Value::date(e.date));
    item->setValue(ItemKey::kind, Value::fromInt(e.kind));
    item->setValue(ItemKey::title, Value::text(e.title));
    item->setValue(ItemKey::misc1, Value::text(e.misc1));
    item->setValue(ItemKey::number, Value::text(e.number));
    item->setValue(ItemKey::group, Value::text(e.group));
    item->setValue(ItemKey::accountNumber, Value::text(e.accountNumber));
    item->setValue(ItemKey::account, Value::text(e.account));
    item->setValue(ItemKey::taxBool, Value::fromBool(e.tax));
    item->setValue(ItemKey::taxTag, Value::fromInt(e.tag));
    item->setValue(ItemKey::taxPerecent, Value::fromFloat(e.rate));
    item->setValue(ItemKey::finalAmount, Value::fromFloat(e.gross));
    item->setValue(ItemKey::finalAmountWith, Value::fromFloat(e.gross));
    item->setValue(ItemKey::finalAmountWithout, Value::fromFloat(e.net));
    item->setValue(ItemKey::unpaidBool, Value::fromBool(e.unpaid));
    // An unpaid entry is open in full, a paid one with 0. The 1000 of the unpaid row appears in
    // both open amounts.
    item->setValue(ItemKey::openWith, Value::fromFloat(e.unpaid ? e.gross : 0));
    item->setValue(ItemKey::openWithout, Value::fromFloat(e.unpaid ? e.net : 0));
    item->setValue(ItemKey::customDatevData, Value::fromBool(e.custom));
    item->setValue(ItemKey::customDatevAccount, Value::text(e.customAccount));
    item->setValue(ItemKey::customDatevKey, Value::text(e.customKey));
    item->setValue(ItemKey::comment, Value::text(e.comment));
    return item;
}

inline QList<ItemPtr> entries()
{
    // 123 characters long, so the cut to 120 in the table really drops something and ends inside
    // the last word.
    const QString longTitle =
        QStringLiteral("Jahreswartung der Server und Arbeitsplätze einschließlich Fernwartung, "
                       "Sicherungen und Updates für das Büro in der Altstadt");
    // The dates are not in order, 5 March before 1 March, and two entries share 10 March 9:00, so
    // sorting and ties both matter. 12.125, 0.125 and 0.375 are exact in binary and so lie truly
    // halfway between two cents. 999.99 and 1000 sit on either side of the first thousands
    // separator.
    const QList<Entry> list = {
        {berlin(2015, 3, 5), 2, QStringLiteral("Beratung Müller, „Sonder“ 5 € \"Q\""),
         QStringLiteral("RE 2015 0001"), QStringLiteral("N-1"), QStringLiteral("Honorare"),
         QStringLiteral("8400"), QStringLiteral("Erlöse 19 %"), true, 1, 19, 999.99f, 840.33f,
         false, false, {}, {}, QStringLiteral("Kommentar")},
        {berlin(2015, 3, 1), 1, QStringLiteral("Miete; Lager\nHalle 2"),
         QStringLiteral("RE-2015-00012"), QStringLiteral("N;2"), QStringLiteral("Raum,kosten"),
         QStringLiteral("SKR 4210 a"), QStringLiteral("Miete → Lager"), true, 2, 7, -1000.0f,
         -934.58f},
        {berlin(2015, 3, 10, 9), 2, longTitle.left(120), QStringLiteral("R-17"), QString(),
         QStringLiteral("Wartung"), QStringLiteral("8200"), QStringLiteral("Erlöse"), false, 1,
         19, 1000.0f, 1000.0f, true},
        {berlin(2015, 3, 10, 9), 1, QStringLiteral("Bürobedarf\fPapier"), QString(),
         QStringLiteral("N-4"), QString(), QStringLiteral("4930"), QStringLiteral("Bürobedarf"),
         false, 0, 0, -12.125f, -12.125f, false, true, QStringLiteral("1200"), QString()},
        {berlin(2015, 3, 15), 2, QStringLiteral("Zins \"Bank\""), QStringLiteral("Z1"),
         QString(), QStringLiteral("Zinsen"), QStringLiteral("8100"), QStringLiteral("Zinsen"),
         true, 4, 0, 0.125f, 0.125f},
        {berlin(2015, 3, 20), 1, QStringLiteral("Spende"), QStringLiteral("S1"), QString(),
         QStringLiteral("Spenden"), QStringLiteral("2250"), QStringLiteral("Spenden"), true, 5,
         0, -0.375f, -0.375f},
    };
    // Each call makes new items, so a test can change its own without affecting another call's.
    QList<ItemPtr> items;
    for (const Entry &e : list)
        items.append(makeItem(e));
    return items;
}

inline YearPtr year(const QString &label)
{
    auto year = std::make_shared<Year>();
    year->setValue(YearKey::dateValue, Value::text(label));
    return year;
}

// The period holds the same Item objects as the list passed in, so a later change to one of them
// shows in the period too.
inline ThelistPtr period(const QList<ItemPtr> &items)
{
    auto period = std::make_shared<Thelist>();
    period->setValue(ThelistKey::title, Value::text(QStringLiteral("März")));
    period->setItems(makeList(items));
    return period;
}

} // namespace ExportFixture
