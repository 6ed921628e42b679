/*
 * Supplies a repeatable period statement and the engine step that prints it. makeEntries() derives
 * each entry from its index, input() wraps the entries in a titled period with fixed company data,
 * and enginePdf() draws blocks that the caller has already made from such an input. That split
 * lets the making of the blocks and the engine's work be timed separately.
 */
#pragma once

// A period statement as the program prints it, for the benchmarks: entries of every kind and
// rate, the statement's own blocks, and the engine set up as the statement sets it up.

#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "print/printerdocument.h"
#include "print/printertextview.h"
#include "statement/amounttext.h"
#include "statement/statementdocument.h"

#include <QTextCursor>

namespace StatementFixture {

inline QList<ItemPtr> makeEntries(int count)
{
    static const char *titles[] = {"Büromaterial", "Miete Büro", "Honorar Projekt",
                                   "Telefon",      "Porto",      "Fahrtkosten"};
    QList<ItemPtr> items;
    items.reserve(count);
    for (int n = 0; n < count; ++n) {
        auto item = std::make_shared<Item>();
        // Indexes 0 to 7 give the kinds 0, 1, 2, 1, 2, 0, 2, 1.
        const int kind = n % 5 == 0 ? 0 : (n % 2 ? 1 : 2);
        const bool taxed = n % 6 != 0;
        // The tag is 0 exactly when the entry is untaxed; taxed ones run through 1 to 5.
        const int tag = taxed ? 1 + n % 5 : 0;
        const bool unpaid = n % 7 == 0;
        const double gross = double((n * 7919) % 250000) / 100.0 + 1.0;
        // Takes the VAT contained in the gross amount: 119 at 19 % holds 19. Tags 3 to 5 carry no
        // VAT here.
        const double vat = tag == 1 ? gross * 19 / 119 : tag == 2 ? gross * 7 / 107 : 0;
        // Kind 1 is booked negative, while its VAT stays positive. Entry 1 has gross 80.19 and tag
        // 2, so VAT is 5.25, finalAmount -80.19, finalAmountWithout -74.94 and expenseWith -80.19.
        const double sign = kind == 1 ? -1 : 1;
        auto set = [&](const QString &key, double value) {
            item->setValue(key, Value::fromFloat(float(value)));
        };
        item->setValue(ItemKey::kind, Value::fromInt(kind));
        item->setValue(ItemKey::taxBool, Value::fromBool(taxed));
        item->setValue(ItemKey::taxTag, Value::fromInt(tag));
        item->setValue(ItemKey::unpaidBool, Value::fromBool(unpaid));
        item->setValue(ItemKey::title, Value::text(QString::fromUtf8(titles[n % 6]) +
                                                   QLatin1Char(' ') + QString::number(n)));
        item->setValue(ItemKey::misc1, Value::text(QString::number(n)));
        // The dates run through the whole of 2015, not just the month in the period's title.
        item->setValue(ItemKey::date,
                       Value::date(QDateTime(QDate(2015, 1, 1).addDays(n % 365), QTime(9, 0))));
        set(ItemKey::taxPerecent, tag == 1 ? 19 : tag == 2 ? 7 : 0);
        set(ItemKey::finalAmount, sign * gross);
        set(ItemKey::finalAmountWithout, sign * (gross - vat));
        set(ItemKey::taxFeeGet, kind == 1 ? vat : 0);
        set(ItemKey::taxFeePay, kind == 1 ? 0 : vat);
        set(ItemKey::incomeWith, kind == 1 ? 0 : gross);
        set(ItemKey::incomeWithout, kind == 1 ? 0 : gross - vat);
        set(ItemKey::expenseWith, kind == 1 ? -gross : 0);
        set(ItemKey::openWith, unpaid ? sign * gross : 0);
        set(ItemKey::openWithout, unpaid ? sign * (gross - vat) : 0);
        items << item;
    }
    return items;
}

// A period "März" of the given entries, printed for a company on 2 April 2015.
inline PeriodPrintInput input(int entries)
{
    auto period = std::make_shared<Thelist>();
    period->setValue(ThelistKey::title, Value::text(QStringLiteral("März")));
    period->setItems(makeList<Item>(makeEntries(entries)));
    PeriodPrintInput input;
    input.period = period;
    input.yearLabel = QStringLiteral("2015");
    input.company = QStringLiteral("Muster GmbH");
    input.taxId = QStringLiteral("12/345/67890");
    input.currencyText = AmountText::currencyText(true, QStringLiteral("€"));
    input.rateTexts = {QStringLiteral("19,00 %"), QStringLiteral("7,00 %"), QString()};
    // A fixed day keeps the printed statement independent of when the benchmark runs.
    input.today = QDate(2015, 4, 2);
    return input;
}

// The engine's part: the statement's blocks into a PDF, with its margins and footer.
inline QByteArray enginePdf(const PrinterItems &items, const PeriodPrintInput &input)
{
    // Margins and footer frame equal those of EngineRows::pdf(), so the two loads share one page
    // geometry.
    PrinterDocument document(items);
    document.setTopMargin(40);
    document.setBottomMargin(60);
    auto footer = std::make_shared<PrinterTextView>(QRectF(40, 0, 584, 40));
    QTextCursor(footer->textStorage()).insertText(StatementDocument::footerText(input));
    document.setFooterView(footer);
    return document.PDFDocument();
}

} // namespace StatementFixture
