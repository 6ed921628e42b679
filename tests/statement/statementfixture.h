#pragma once

// A hand-written period for the statement tests: incomes at every tax tag (tag 1 unpaid), an
// entry of kind 0 at tag 1, expenses at tags 1, 2 (unpaid), 4 and 5, and an income and an
// expense without VAT, with their stored amounts set as the entry calculation stores them.

#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "entries/vatcalculation.h"

#include <QDateTime>

namespace StatementFixture {

struct Entry
{
    int kind;
    bool taxed;
    int tag;
    double gross;
    double vat;
    bool unpaid;
    int day;
    const char *title;
    const char *receipt;
};

inline ItemPtr makeEntry(const Entry &e)
{
    auto item = std::make_shared<Item>();
    const bool expense = e.kind == 1;
    const double sign = expense ? -1 : 1;
    const double gross = sign * e.gross;
    const double net = sign * (e.gross - e.vat);
    auto set = [&](const QString &key, double value) {
        item->setValue(key, Value::fromFloat(float(value)));
    };
    item->setValue(ItemKey::kind, Value::fromInt(e.kind));
    item->setValue(ItemKey::taxBool, Value::fromBool(e.taxed));
    item->setValue(ItemKey::taxTag, Value::fromInt(e.taxed ? e.tag : 0));
    item->setValue(ItemKey::unpaidBool, Value::fromBool(e.unpaid));
    item->setValue(ItemKey::title, Value::text(QString::fromUtf8(e.title)));
    item->setValue(ItemKey::misc1, Value::text(QString::fromUtf8(e.receipt)));
    item->setValue(ItemKey::date, Value::date(QDateTime(QDate(2015, 3, e.day), QTime(12, 0))));
    const double rates[] = {0, 19, 7, 5, 0, 0};
    set(ItemKey::taxPerecent, e.taxed ? rates[e.tag] : 0);
    set(ItemKey::finalAmount, gross);
    set(ItemKey::finalAmountWith, gross);
    set(ItemKey::finalAmountWithout, e.taxed ? net : gross);
    set(ItemKey::taxFeeGet, expense && e.taxed ? e.vat : 0);
    set(ItemKey::taxFeePay, !expense && e.taxed ? e.vat : 0);
    set(ItemKey::incomeWith, expense ? 0 : gross);
    set(ItemKey::incomeWithout, expense ? 0 : (e.taxed ? net : gross));
    set(ItemKey::expenseWith, expense ? gross : 0);
    set(ItemKey::expenseWithout, expense ? (e.taxed ? net : gross) : 0);
    set(ItemKey::openWith, e.unpaid ? gross : 0);
    set(ItemKey::openWithout, e.unpaid ? (e.taxed ? net : gross) : 0);
    return item;
}

// The journal. Expected figures, worked out by hand:
//   tax-free 300, turnover 300 / 100 / 200 at rates 1 / 2 / 3, VAT 57 / 7 / 10,
//   non-taxable 400, deductible gross 242.50, deductible input VAT 24, balance 74 − 24 = 50.
inline QList<ItemPtr> journal()
{
    const Entry entries[] = {
        {2, true, 1, 119, 19, true, 10, "Honorar Januar", "7"},
        {2, true, 2, 107, 7, false, 11, "Bücher", "10"},
        {2, true, 3, 210, 10, false, 12, "Sonderrate", "9"},
        {2, true, 4, 300, 0, false, 13, "Steuerfreie Leistung", "3"},
        {2, true, 5, 400, 0, false, 14, "Leistung im Ausland", "4"},
        {0, true, 1, 238, 38, false, 15, "Ohne Art", "5"},
        {1, true, 1, 119, 19, false, 16, "Drucker", "6"},
        {1, true, 2, 53.5, 3.5, true, 17, "Fachbuch", "8"},
        {1, true, 4, 50, 0, false, 18, "Versicherung", "1"},
        // Input VAT at tag 5 is deductible as well.
        {1, true, 5, 20, 1.5, false, 19, "Auslandsgebühr", "2"},
        {2, false, 0, 1000, 0, false, 20, "Privateinlage", "11"},
        {1, false, 0, 500, 0, false, 21, "Miete", "12"},
    };
    QList<ItemPtr> items;
    for (const Entry &entry : entries)
        items << makeEntry(entry);
    return items;
}

// `count` entries as the entry window calculates them, amounts below 3.000 € with every number
// of cents, incomes and expenses at the rates 19, 7 and 0 % (tags 1, 2, 3); one in eleven
// without VAT. The same seed gives the same entries.
inline QList<ItemPtr> generated(int count, quint32 seed = 1)
{
    VatRates rates;
    rates.rate1 = 19.0f;
    rates.rate2 = 7.0f;
    rates.rate3 = 0.0f;
    quint32 state = seed;
    const auto next = [&state](quint32 below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    QList<ItemPtr> items;
    for (int n = 0; n < count; ++n) {
        auto item = std::make_shared<Item>();
        const bool taxed = next(11) != 0;
        item->setValue(ItemKey::kind, Value::fromInt(next(3) == 0 ? 1 : 2));
        item->setValue(ItemKey::taxBool, Value::fromBool(taxed));
        item->setValue(ItemKey::taxTag, Value::fromInt(int(1 + next(3))));
        item->setValue(ItemKey::title, Value::text(QStringLiteral("Posten %1").arg(n + 1)));
        item->setValue(ItemKey::misc1, Value::text(QString::number(n + 1)));
        item->setValue(ItemKey::date,
                       Value::date(QDateTime(QDate(2015, 5, 1 + n % 31), QTime(12, 0))));
        const qint64 cents = qint64(next(3000)) * 100 + next(100);
        VatCalculation::calculate(*item, float(double(cents) / 100.0), rates);
        items << item;
    }
    return items;
}

inline ThelistPtr period(const QString &title, const QList<ItemPtr> &items)
{
    auto list = std::make_shared<Thelist>();
    list->setValue(ThelistKey::title, Value::text(title));
    list->setItems(makeList<Item>(items));
    return list;
}

} // namespace StatementFixture
