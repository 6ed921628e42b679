#include "ledgers/inventoryledger.h"

#include "ledgers/cashbookledger.h"
#include "ledgers/ledgertext.h"
#include "model/recordkeys.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"

#include <QFutureWatcher>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace InventoryLedger {

namespace K = InventoryItemKey;

bool acceptsEntry(const Item &entry)
{
    return entry.integerValue(ItemKey::kind) != 2;
}

InventoryItemPtr takeOver(ListController &inventory, const Item &entry)
{
    auto item = std::dynamic_pointer_cast<InventoryItem>(inventory.newObject());
    if (!item)
        return {};
    const double gross = double(float(entry.floatValue(ItemKey::expenseWith))) * -1.0;
    const double net = double(float(entry.floatValue(ItemKey::expenseWithout))) * -1.0;
    item->setValue(K::brutto, Value::fromFloat(float(gross)));
    item->setValue(K::netto, Value::fromFloat(float(net)));
    item->setValue(K::date, entry.value(ItemKey::date));
    item->setValue(K::title, entry.value(ItemKey::title));
    if (!inventory.addObject(item))
        return {};
    return item;
}

void markTakenOver(Item &entry)
{
    entry.setValue(ItemKey::misc7, Value::text(marker));
}

QString ageText(const QDateTime &bought, const QDateTime &now)
{
    qint64 years = 0;
    if (bought.isValid() && now.isValid()) {
        const QDateTime from = bought.toLocalTime();
        const QDateTime to = now.toLocalTime();
        years = to.date().year() - from.date().year();
        const auto rest = [](const QDateTime &d) {
            return std::make_tuple(d.date().month(), d.date().day(), d.time().msecsSinceStartOfDay());
        };
        if (years > 0 && rest(to) < rest(from))
            --years;
    }
    return years > 1 ? QStringLiteral("%1 Jahre").arg(years) : QStringLiteral("1 Jahr");
}

namespace {

QString itemAmount(float value)
{
    return LedgerText::amount(value, value > 1000);
}

QString itemTable(const QStringList &c, bool header)
{
    using LedgerPrint::cell;
    return LedgerPrint::table(
        cell(24, "right", nullptr, QStringLiteral("<b>%1</b>").arg(c[0])) +
            cell(4, "left", nullptr, QString()) + cell(36, "left", "HelveticaNeue-Light", c[1]) +
            cell(454, "left", "HelveticaNeue",
                 QStringLiteral("<b>%1</b><br><span style=\"font-size: 6px;\">%2</span>%3")
                     .arg(c[2], c[3], header ? QString() : QStringLiteral("&nbsp;"))) +
            cell(54, "right", nullptr, QStringLiteral("<b>%1</b><br><span style=\"font-size: 6px;\">%2</span>").arg(c[4], c[5])) +
            cell(6, "left", nullptr, QString()) + cell(24, "left", "HelveticaNeue-Light", c[6]) +
            cell(38, "left", nullptr, c[7]),
        cell(24, "right", nullptr, QString()) + cell(4, "left", nullptr, QString()) +
            cell(36, "left", nullptr, c[8]) + cell(454, "left", nullptr, c[9]) +
            cell(94, "right", nullptr, c[10]) + cell(6, "left", nullptr, QString()) +
            cell(16, "left", nullptr, QString()) + cell(8, "right", nullptr, QString()),
        cell(24, "right", nullptr, QString()) + cell(4, "left", nullptr, QString()) +
            cell(36, "left", nullptr, QString()) + cell(454, "left", "HelveticaNeue-Light", c[11]) +
            cell(54, "right", "HelveticaNeue-Light", c[12]) +
            cell(6, "left", "HelveticaNeue-Light", QString()) +
            cell(16, "left", nullptr, QString()) + cell(8, "right", nullptr, QString()));
}

} // namespace

QString headHtml(const QString &company, const QString &taxID, const QDate &today)
{
    return LedgerPrint::tabSourceView +
           QStringLiteral("<h2><span style=\"font-family: 'HelveticaNeue-Medium';\">%1</span></h2>"
                          "<h3><small>Steuernummer: %2</small></h3><small><span "
                          "style=\"font-family: 'HelveticaNeue-Light';\">Datum: %3</span></small>"
                          "<br><br><br><br><h3><b>Inventar</b></h3></font>")
               .arg(company.toHtmlEscaped(), taxID.toHtmlEscaped(), LedgerText::mediumDate(today));
}

QString columnHeaderHtml()
{
    return itemTable({QStringLiteral("Nr."), QStringLiteral("Alter"), QStringLiteral("Gegenstand"),
                      QStringLiteral("Kommentar"), QStringLiteral("Brutto"), QString(),
                      QStringLiteral("Netto"), QString(), QString(), QStringLiteral("Kategorie"),
                      QString(), QString(), QString()},
                     true);
}

QString itemHtml(const InventoryItem &item, qint64 number, const QDateTime &now, bool unshortened)
{
    return itemTable({QString::number(number), ageText(item.value(K::date).toDateTime(), now),
                      LedgerText::printText(item.text(K::title), 79, unshortened),
                      LedgerText::printText(item.text(K::comment), 89, unshortened),
                      itemAmount(float(item.floatValue(K::brutto))), QString(),
                      itemAmount(float(item.floatValue(K::netto))), QString(), QString(),
                      LedgerText::printText(item.text(K::category), 79, unshortened), QString(),
                      QString(), QString()},
                     false);
}

LedgerPrint::Report report(const QList<RecordPtr> &items, const Settings &settings,
                           const QDateTime &now)
{
    using LedgerPrint::Block;
    const QString company = settings.stringForKey(CashBookLedger::Keys::company);
    const bool unshortened = settings.boolForKey(CashBookLedger::Keys::unshortened);
    LedgerPrint::Report report;
    report.items = LedgerPrint::printItemArrayWithTitle(headHtml(
        company, settings.stringForKey(CashBookLedger::Keys::taxID), now.toLocalTime().date()));
    report.items.append(LedgerPrint::block(columnHeaderHtml(), Block::ColumnHeader));
    report.items.append(LedgerPrint::block(LedgerPrint::separatorHtml(), Block::Separator));
    qint64 number = 0;
    for (const RecordPtr &record : items) {
        const auto *item = dynamic_cast<const InventoryItem *>(record.get());
        if (!item)
            continue;
        ++number;
        report.items.append(LedgerPrint::block(itemHtml(*item, number, now, unshortened),
                                               number % 2 == 0 ? Block::EvenRow : Block::OddRow));
    }
    report.footer =
        QStringLiteral("Seite <pageNumber/> von <pageCount/>  |  %1  |  Inventar").arg(company);
    return report;
}

QString csvText(const QList<RecordPtr> &items)
{
    QString text;
    for (const RecordPtr &record : items) {
        const Record &item = *record;
        text += LedgerText::csvField(LedgerText::mediumDate(item.value(K::date)));
        text += LedgerText::csvField(item.text(K::title));
        text += LedgerText::csvField(itemAmount(float(item.floatValue(K::brutto))));
        text += LedgerText::csvField(itemAmount(float(item.floatValue(K::netto))));
        text += LedgerText::csvField(item.text(K::category));
        text += LedgerText::csvField(item.text(K::comment));
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace InventoryLedger

CategorySuggestions::CategorySuggestions(QObject *parent)
    : QObject(parent)
{}

bool CategorySuggestions::learn(const QString &category)
{
    if (m_categories.contains(category))
        return false;
    m_categories.append(category);
    QStringList sorted = m_categories;
    std::sort(sorted.begin(), sorted.end());
    m_model.setStringList(sorted);
    return true;
}

void CategorySuggestions::learnAll(const QStringList &categories)
{
    bool changed = false;
    for (const QString &category : categories) {
        if (!m_categories.contains(category)) {
            m_categories.append(category);
            changed = true;
        }
    }
    if (changed) {
        QStringList sorted = m_categories;
        std::sort(sorted.begin(), sorted.end());
        m_model.setStringList(sorted);
    }
}

void CategorySuggestions::gather(const QList<RecordPtr> &items)
{
    // The texts are copied here; the worker only reads the copy.
    QStringList snapshot;
    snapshot.reserve(items.size());
    for (const RecordPtr &item : items) {
        const Value category = item ? item->value(InventoryItemKey::category) : Value();
        if (category.isText())
            snapshot.append(category.toString());
    }
    auto *watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcher<QStringList>::finished, this, [this, watcher] {
        learnAll(watcher->result());
        watcher->deleteLater();
        Q_EMIT gathered();
    });
    watcher->setFuture(QtConcurrent::run([snapshot] {
        QStringList categories;
        QSet<QString> seen;
        for (const QString &category : snapshot) {
            if (!seen.contains(category)) {
                seen.insert(category);
                categories.append(category);
            }
        }
        return categories;
    }));
}
