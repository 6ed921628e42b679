/*
 * Builds in-memory journal data so that report tests can run on known numbers. Entries come first,
 * are grouped into periods, and the periods then go either into a year or directly into a report
 * input. The formatting callbacks are separate from that input and mark their output, so that a
 * test can tell them apart. Apart from one constant piece list, the helpers share no state.
 */
#pragma once

#include "journal/yearreports.h"
#include "model/account.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"

#include <QDateTime>
#include <QString>

// Small fixtures of years, periods and entries for the journal tests.
namespace JournalFixture {

// An hour outside 0 to 23 gives an invalid QTime, which QDateTime replaces with midnight when the
// date is valid.
inline QDateTime day(int year, int month, int dayOfMonth, int hour = 12)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(hour, 0));
}

// An entry as the entry calculation stores it: gross amount g (negative for an expense) and VAT t.
inline ItemPtr entry(const QString &title, const QDateTime &date, double gross, double vat = 0,
                     int tag = 1, const QString &accountNumber = QString())
{
    // The sign of gross alone picks the side, so a gross of 0 counts as income. VAT is passed as a
    // positive amount on both sides.
    auto item = std::make_shared<Item>();
    const bool expense = gross < 0;
    const float g = float(gross);
    // VAT moves the amount towards zero: gross -119 with VAT 19 gives net -100, and gross 119
    // gives 100. The sum is done in float, so expected values should allow for single precision.
    const float net = expense ? g + float(vat) : g - float(vat);
    item->setValue(ItemKey::title, Value::text(title));
    item->setValue(ItemKey::date, Value::date(date));
    item->setValue(ItemKey::kind, Value::fromInt(expense ? 1 : 2));
    item->setValue(ItemKey::taxBool, Value::fromBool(vat != 0));
    // The tag is dropped when there is no VAT.
    item->setValue(ItemKey::taxTag, Value::fromInt(vat != 0 ? tag : 0));
    // The rate is fixed at 19 for any non-zero VAT and is not derived from the amounts, whatever
    // tag is passed.
    item->setValue(ItemKey::taxPerecent, Value::fromFloat(vat != 0 ? 19 : 0));
    item->setValue(ItemKey::taxFeeGet, Value::fromFloat(expense ? float(vat) : 0));
    item->setValue(ItemKey::taxFeePay, Value::fromFloat(expense ? 0 : float(vat)));
    item->setValue(ItemKey::finalAmount, Value::fromFloat(g));
    item->setValue(ItemKey::finalAmountWith, Value::fromFloat(g));
    item->setValue(ItemKey::finalAmountWithout, Value::fromFloat(net));
    item->setValue(ItemKey::expenseWith, Value::fromFloat(expense ? g : 0));
    item->setValue(ItemKey::expenseWithout, Value::fromFloat(expense ? net : 0));
    item->setValue(ItemKey::incomeWith, Value::fromFloat(expense ? 0 : g));
    item->setValue(ItemKey::incomeWithout, Value::fromFloat(expense ? 0 : net));
    item->setValue(ItemKey::accountNumber, Value::text(accountNumber));
    item->setValue(ItemKey::account, Value::text(QStringLiteral("Konto ") + accountNumber));
    return item;
}

// Changes the entry it is given and returns that same pointer. The whole amount becomes open,
// copied from the final amounts as they stand now, so later changes to those need a second call.
inline ItemPtr unpaid(ItemPtr item)
{
    item->setValue(ItemKey::unpaidBool, Value::fromBool(true));
    item->setValue(ItemKey::openWith, item->value(ItemKey::finalAmountWith));
    item->setValue(ItemKey::openWithout, item->value(ItemKey::finalAmountWithout));
    return item;
}

inline ThelistPtr period(const QString &title, const QList<ItemPtr> &items)
{
    auto list = std::make_shared<Thelist>();
    list->setValue(ThelistKey::title, Value::text(title));
    // Stays false even if the entries carry VAT.
    list->setValue(ThelistKey::taxBool, Value::fromBool(false));
    list->setItems(makeList<Item>(items));
    return list;
}

inline YearPtr year(const QString &label, const QList<ThelistPtr> &periods)
{
    auto y = std::make_shared<Year>();
    // The label is stored as text, not as a date value.
    y->setValue(YearKey::dateValue, Value::text(label));
    y->setThelists(makeList<Thelist>(periods));
    return y;
}

inline AccountPtr account(const QString &number, const QString &title)
{
    auto a = std::make_shared<Account>();
    a->setValue(AccountKey::number, Value::text(number));
    a->setValue(AccountKey::title, Value::text(title));
    return a;
}

// Texts that name the rule they were made by, so a test sees which rule a column takes.
inline YearReports::Texts namingTexts()
{
    YearReports::Texts texts;
    texts.signedRule = [](double v) { return QStringLiteral("s[%1]").arg(v, 0, 'f', 2); };
    texts.absoluteRule = [](double v) { return QStringLiteral("a[%1]").arg(v, 0, 'f', 2); };
    texts.commaString = [](double v) { return QStringLiteral("c[%1]").arg(v, 0, 'f', 2); };
    // Without a fixed precision, 19.0 becomes p[19], while the amount rules keep two decimals, as
    // in s[-5.00].
    texts.percent = [](double v) { return QStringLiteral("p[%1]").arg(v); };
    texts.entryBlock = [](const Item &item, qint64 number) {
        // Built on the first call and reused by later ones.
        static const auto pieces = HtmlTemplates::pieces({QStringLiteral("<p>#"), QStringLiteral("</p>")});
        // The title is inserted last, so a %1 inside it is left as it is.
        return PiecedHtml{pieces, {QStringLiteral("%1 %2").arg(number).arg(item.text(ItemKey::title))}};
    };
    return texts;
}

inline YearReports::Input input(const QList<ThelistPtr> &periods)
{
    YearReports::Input in;
    // Fixed label, independent of the dates in the periods passed in.
    in.yearLabel = QStringLiteral("2015");
    in.company = QStringLiteral("Firma");
    in.taxNumber = QStringLiteral("12/345");
    in.reportDate = QStringLiteral("12.12.2026");
    in.periods = periods;
    // The third rate is left default-constructed, so the list holds three entries but only two are
    // filled in.
    in.rates = {YearReports::Rate{QStringLiteral("Regelsteuersatz"), 19.0},
                YearReports::Rate{QStringLiteral("Ermäßigter Steuersatz"), 7.0},
                YearReports::Rate{}};
    return in;
}

} // namespace JournalFixture
