#include "reports/customreport.h"

#include "foundation/centsum.h"

#include "export/workbookwriter.h"
#include "journal/journalsettings.h"
#include "journal/reportrendering.h"
#include "journal/yearreports.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "platform/settings.h"
#include "statement/amounttext.h"
#include "statement/entryhtml.h"
#include "statement/reportitems.h"
#include "statement/reportsettings.h"

#include <QColor>
#include <QHash>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace CustomReport {
namespace {

const QString withItemsKey = QStringLiteral("prefsPrintCustomReportsWithItems");

// Reads one key from record after record. Records of one class mostly hold their keys in the
// same order, so where the key stood in the last record is where to look first in the next: one
// entry read instead of the dictionary's index, whose blocks each cost a cache miss once a long
// list of records no longer fits the cache.
class KeyReader
{
public:
    explicit KeyReader(const QString &key)
        : m_id(Properties::internKey(key))
    {}

    const Value *find(const Properties &p)
    {
        ++m_lookups;
        if (m_index < p.size() && p.keyIdAt(m_index) == m_id)
            return &p.valueAt(m_index);
        const Value *value = p.find(m_id);
        if (value) // the entries lie side by side, each the size of a value
            m_index = value - &p.valueAt(0);
        return value;
    }
    // The entry where the key is expected in a record, to be asked for ahead.
    const void *expected(const Properties &p) const
    {
        return m_index < p.size() ? &p.valueAt(m_index) : nullptr;
    }

    qsizetype lookups() const { return m_lookups; }

private:
    const Properties::KeyId m_id;
    qsizetype m_index = 0;
    qsizetype m_lookups = 0;
};

// Goes through `count` records, the n-th of them `recordAt(n)` (or null), asking for each
// one's memory some records ahead in two steps: the record, and once that has come, the
// entries where the readers expect their keys. Over a long list scattered in memory the misses
// then overlap instead of following one another, each waiting for the last.
template<typename RecordAt, typename Readers, typename Visit>
void visitAhead(qsizetype count, RecordAt &&recordAt, const Readers &readers, Visit &&visit)
{
    constexpr qsizetype recordsAhead = 16;
    constexpr qsizetype entriesAhead = 8;
    for (qsizetype n = 0; n < count; ++n) {
        if (n + recordsAhead < count) {
            if (const Item *ahead = recordAt(n + recordsAhead)) {
                // Where the entries lie and how many there are: the 16 bytes after the list's
                // header pointer, at a 16-byte boundary of the record and so in one line.
                __builtin_prefetch(reinterpret_cast<const char *>(&ahead->properties())
                                   + sizeof(void *));
            }
        }
        if (n + entriesAhead < count) {
            if (const Item *ahead = recordAt(n + entriesAhead)) {
                // Only keys that at least a quarter of the records so far were asked for: a
                // comment that only the entries of the wanted account reach is not worth a
                // line in every record.
                for (const KeyReader *reader : readers) {
                    if (reader->lookups() * 4 < n)
                        continue;
                    if (const void *entry = reader->expected(ahead->properties()))
                        __builtin_prefetch(entry);
                }
            }
        }
        if (const Item *item = recordAt(n))
            visit(n, *item);
    }
}

const Value *asDate(const Value *value)
{
    return value && value->kind() == Value::Kind::Date ? value : nullptr;
}

const Value *dateValue(const Item &item)
{
    static const Properties::KeyId key = Properties::internKey(ItemKey::date);
    return asDate(item.properties().find(key));
}

double sortKey(const Value *date)
{
    return date ? date->secondsSinceReferenceDate() : -std::numeric_limits<double>::infinity();
}

// Straight from the stored seconds: going through a local date and time for every entry of
// ten years costs more than the rest of the sort.
double sortKey(const ItemPtr &item)
{
    return sortKey(item ? dateValue(*item) : nullptr);
}

// The stored seconds as the milliseconds of the moment, rounded as a date value reads them.
qint64 msecsOf(const Value &date)
{
    const double seconds = date.secondsSinceReferenceDate() + double(Value::referenceDateOffset);
    const double msecs = std::round(seconds * 1000.0);
    if (!(msecs > double(std::numeric_limits<qint64>::min())))
        return std::numeric_limits<qint64>::min();
    if (!(msecs < double(std::numeric_limits<qint64>::max())))
        return std::numeric_limits<qint64>::max();
    return qint64(msecs);
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Whether titles fold to a wanted value, kept per distinct title: a client has few accounts and
// categories, and a title is looked up by its text without copying it.
class TitleVerdicts
{
public:
    explicit TitleVerdicts(const QString &wanted)
        : m_wanted(wanted)
    {}

    bool matches(QStringView title)
    {
        if (isAscii(title)) {
            return title.size() == m_wanted.size()
                && title.compare(m_wanted, Qt::CaseInsensitive) == 0;
        }
        QList<std::pair<QString, bool>> &bucket = m_buckets[qHash(title)];
        for (const auto &[known, verdict] : std::as_const(bucket)) {
            if (known == title)
                return verdict;
        }
        const QString text = title.toString();
        const bool verdict = folded(text) == m_wanted;
        bucket.append({text, verdict});
        return verdict;
    }

private:
    const QString m_wanted;
    QHash<size_t, QList<std::pair<QString, bool>>> m_buckets;
};

// Verdicts on texts kept by the box that holds the text: the equal texts of a database mostly
// share one box (an archive reads each text once, a copied value keeps its box), so most
// records are judged by the box's address without reading their characters, two more misses
// each. Boxes are never changed, and every record judged stays alive while the verdicts do.
class BoxVerdicts
{
public:
    template<typename Judge> bool verdict(const Value *value, Judge &&judge)
    {
        const void *box = value ? value->payloadIdentity() : nullptr;
        if (!box)
            return judge(value ? value->textView() : QStringView());
        if (box == m_lastBox)
            return m_lastVerdict;
        bool verdict;
        if (const auto known = m_known.constFind(box); known != m_known.constEnd()) {
            verdict = *known;
        } else {
            verdict = judge(value->textView());
            // Texts of their own in every record are not worth keeping.
            if (m_known.size() < 4096)
                m_known.insert(box, verdict);
        }
        m_lastBox = box;
        m_lastVerdict = verdict;
        return verdict;
    }

private:
    QHash<const void *, bool> m_known;
    const void *m_lastBox = nullptr;
    bool m_lastVerdict = false;
};

// A filter with its values folded once and its range in milliseconds. Texts in plain ASCII, the
// common case, are compared in place without folding a copy.
class Matcher
{
public:
    explicit Matcher(const Filter &filter)
        : m_account(filter.filterAccount ? folded(filter.account) : QString())
        , m_category(filter.filterCategory ? folded(filter.category) : QString())
        , m_search(filter.filterCustom ? folded(filter.searchString) : QString())
        , m_from(QDateTime(filter.begin, QTime(0, 0)).toMSecsSinceEpoch())
        , m_to(QDateTime(filter.end, QTime(23, 59, 59, 999)).toMSecsSinceEpoch())
    {
        m_used.push_back(&m_date);
        if (!m_account.isEmpty())
            m_used.push_back(&m_accountReader);
        if (!m_category.isEmpty())
            m_used.push_back(&m_categoryReader);
        if (!m_search.isEmpty())
            m_used.push_back(&m_commentReader);
    }

    // The readers of the keys this filter looks at, to ask for their entries ahead.
    const std::vector<const KeyReader *> &readers() const { return m_used; }

    bool accepts(const Item &item)
    {
        const Properties &p = item.properties();
        const Value *date = asDate(m_date.find(p));
        if (!date)
            return false;
        // Whole days in local time: the end day's last second is still in.
        const qint64 at = msecsOf(*date);
        if (at < m_from || at > m_to)
            return false;
        if (!m_account.isEmpty()
            && !m_accountVerdicts.verdict(m_accountReader.find(p), [this](QStringView title) {
                   return m_accounts.matches(title);
               }))
            return false;
        if (!m_category.isEmpty()
            && !m_categoryVerdicts.verdict(m_categoryReader.find(p), [this](QStringView title) {
                   return m_categories.matches(title);
               }))
            return false;
        if (!m_search.isEmpty()
            && !m_commentVerdicts.verdict(m_commentReader.find(p), [this](QStringView comment) {
                   return contains(comment);
               }))
            return false;
        return true;
    }

private:
    bool contains(QStringView comment) const
    {
        if (isAscii(comment))
            return comment.contains(m_search, Qt::CaseInsensitive);
        return folded(comment.toString()).contains(m_search);
    }

    const QString m_account;
    const QString m_category;
    const QString m_search;
    const qint64 m_from;
    const qint64 m_to;
    KeyReader m_date{ItemKey::date};
    KeyReader m_accountReader{ItemKey::account};
    KeyReader m_categoryReader{ItemKey::group};
    KeyReader m_commentReader{ItemKey::comment};
    std::vector<const KeyReader *> m_used;
    TitleVerdicts m_accounts{m_account};
    TitleVerdicts m_categories{m_category};
    BoxVerdicts m_accountVerdicts;
    BoxVerdicts m_categoryVerdicts;
    BoxVerdicts m_commentVerdicts;
};

QString medium(const QDate &date, const QLocale &locale)
{
    return date.isValid() ? YearReports::mediumDate(date, locale) : QString();
}

} // namespace

GatherRun gatherRun(const Thelist &period)
{
    GatherRun run;
    if (!period.items())
        return run;
    run.items = *period.items();
    run.keys.reserve(size_t(run.items.size()));
    KeyReader date(ItemKey::date);
    const std::array<const KeyReader *, 1> readers = {&date};
    // A missing entry keeps its place among the keys, first of its period.
    qsizetype next = 0;
    visitAhead(
        run.items.size(), [&run](qsizetype n) { return run.items.at(n).get(); }, readers,
        [&](qsizetype i, const Item &item) {
            for (; next < i; ++next)
                run.keys.push_back(sortKey(nullptr));
            run.keys.push_back(sortKey(asDate(date.find(item.properties()))));
            ++next;
        });
    for (; next < run.items.size(); ++next)
        run.keys.push_back(sortKey(nullptr));
    return run;
}

Gathered joinRuns(const std::vector<GatherRun> &runs, const std::function<bool(double)> &progress)
{
    // The entries hold their records through one owner that keeps every period's list as it was
    // (a copy sharing the list's storage), so a record stays alive however its period changes
    // later. Taking and dropping ten years of entries then writes one count instead of one in
    // every record, each a cache miss once the records outgrow the cache.
    auto owner = std::make_shared<std::vector<QList<ItemPtr>>>();
    owner->reserve(runs.size());
    qsizetype total = 0;
    for (const GatherRun &run : runs)
        total += run.items.size();
    Gathered gathered;
    gathered.entries.reserve(total);
    double earliest = std::numeric_limits<double>::infinity();
    std::vector<std::pair<double, qsizetype>> keyed;
    qsizetype done = 0;
    for (const GatherRun &run : runs) {
        if (progress && !progress(total > 0 ? double(done) / double(total) : 0))
            return {};
        done += run.items.size();
        owner->push_back(run.items);
        const QList<ItemPtr> &items = owner->back();
        // Each period by date.
        keyed.clear();
        for (qsizetype i = 0; i < items.size() && size_t(i) < run.keys.size(); ++i) {
            if (!items.at(i))
                continue;
            const double key = run.keys[size_t(i)];
            keyed.emplace_back(key, i);
            if (key > -std::numeric_limits<double>::infinity() && key < earliest)
                earliest = key;
        }
        const auto earlier = [](const auto &a, const auto &b) { return a.first < b.first; };
        if (!std::is_sorted(keyed.cbegin(), keyed.cend(), earlier))
            std::stable_sort(keyed.begin(), keyed.end(), earlier);
        for (const auto &entry : keyed)
            gathered.entries.append(ItemPtr(owner, items.at(entry.second).get()));
    }
    if (earliest < std::numeric_limits<double>::infinity())
        gathered.earliest = Value::date(earliest).toDateTime().date();
    return gathered;
}

QList<ItemPtr> gather(const QList<YearPtr> &years)
{
    std::vector<GatherRun> runs;
    for (const YearPtr &year : years) {
        if (!year || !year->thelists())
            continue;
        for (const ThelistPtr &period : *year->thelists()) {
            if (period && period->items())
                runs.push_back(gatherRun(*period));
        }
    }
    return joinRuns(runs).entries;
}

QDate earliestDate(const QList<ItemPtr> &entries)
{
    const Value *earliest = nullptr;
    for (const ItemPtr &item : entries) {
        const Value *date = item ? dateValue(*item) : nullptr;
        if (date && (!earliest
                     || date->secondsSinceReferenceDate() < earliest->secondsSinceReferenceDate()))
            earliest = date;
    }
    return earliest ? earliest->toDateTime().date() : QDate();
}

QString folded(const QString &text)
{
    // Most titles are plain ASCII: no accents to take off.
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    }
    return out.toCaseFolded();
}

bool Filter::accepts(const Item &item) const
{
    if (!begin.isValid() || !end.isValid() || begin > end)
        return false;
    return Matcher(*this).accepts(item);
}

QList<ItemPtr> apply(const Filter &filter, const QList<ItemPtr> &entries)
{
    QList<ItemPtr> out;
    if (!filter.begin.isValid() || !filter.end.isValid() || filter.begin > filter.end)
        return out;
    Matcher matcher(filter);
    visitAhead(
        entries.size(), [&entries](qsizetype n) { return entries.at(n).get(); },
        matcher.readers(), [&](qsizetype i, const Item &item) {
            if (matcher.accepts(item))
                out.append(entries.at(i));
        });
    return out;
}

QList<ItemPtr> byDate(const QList<ItemPtr> &entries)
{
    QList<std::pair<double, ItemPtr>> keyed;
    keyed.reserve(entries.size());
    for (const ItemPtr &item : entries)
        keyed.append({sortKey(item), item});
    const auto earlier = [](const auto &a, const auto &b) { return a.first < b.first; };
    if (std::is_sorted(keyed.cbegin(), keyed.cend(), earlier))
        return entries;
    std::stable_sort(keyed.begin(), keyed.end(), earlier);
    // A new list takes the records over: rewriting a shared one would copy it first and
    // touch every record's count twice more.
    QList<ItemPtr> sorted;
    sorted.reserve(keyed.size());
    for (auto &entry : keyed)
        sorted.append(std::move(entry.second));
    return sorted;
}

Totals totals(const QList<ItemPtr> &entries)
{
    std::array<KeyReader, 8> readers = {
        KeyReader(ItemKey::openWith),        KeyReader(ItemKey::openWithout),
        KeyReader(ItemKey::finalAmountWith), KeyReader(ItemKey::finalAmountWithout),
        KeyReader(ItemKey::incomeWith),      KeyReader(ItemKey::incomeWithout),
        KeyReader(ItemKey::expenseWith),     KeyReader(ItemKey::expenseWithout)};
    std::array<const KeyReader *, 8> ahead;
    for (size_t k = 0; k < readers.size(); ++k)
        ahead[k] = &readers[k];
    // Each entry counts as its line prints it: whole cents, so a total is never a cent off the
    // sum of its lines however many there are.
    CentSum sums[8];
    visitAhead(
        entries.size(), [&entries](qsizetype n) { return entries.at(n).get(); }, ahead,
        [&](qsizetype, const Item &item) {
            const Properties &p = item.properties();
            for (size_t k = 0; k < readers.size(); ++k) {
                if (const Value *value = readers[k].find(p))
                    sums[k].add(float(value->floatValue()));
            }
        });
    Totals t;
    t.count = entries.size();
    t.openWith = sums[0].value();
    t.openWithout = sums[1].value();
    t.finalAmountWith = sums[2].value();
    t.finalAmountWithout = sums[3].value();
    t.incomeWith = sums[4].value();
    t.incomeWithout = sums[5].value();
    t.expenseWith = sums[6].value();
    t.expenseWithout = sums[7].value();
    return t;
}

QString chartCurrency(const Settings &settings)
{
    if (!settings.boolForKey(ReportSettings::printCurrency))
        return QString();
    return AmountText::currencySign(settings.integerForKey(ReportSettings::currency));
}

QString openInfo(const Totals &totals, const QString &currency, bool showUnpaid,
                 const QLocale &locale)
{
    if (!showUnpaid)
        return QString();
    return QStringLiteral(
               "<small><strong>Offene Posten<br /><span style=\"color: rgba(181, 134, "
               "182,0.9);line-height:40%\"><small>mit Steuern:</small> %1 %2</span><br /><span "
               "style=\"color: rgba(153, 153, 153,0.9);line-height:40%\"><small>ohne "
               "Steuern:</small> %3 %4</span></strong></small>")
        .arg(AmountText::commaStringFromNumber(totals.openWith, locale), currency.toHtmlEscaped(),
             AmountText::commaStringFromNumber(totals.openWithout, locale),
             currency.toHtmlEscaped());
}

QString stringFromNumberWithoutComma(double value)
{
    return QString::number(value, 'f', 6);
}

ReportInput ReportInput::fromSettings(const Settings &settings, const QString &currencySign)
{
    ReportInput in;
    in.source = ReportRendering::prologue();
    in.company = settings.stringForKey(JournalSettings::company);
    in.taxNumber = settings.stringForKey(JournalSettings::taxNumber);
    in.currency = AmountText::currencyText(settings.boolForKey(ReportSettings::printCurrency),
                                           currencySign);
    in.showUnpaid = settings.boolForKey(ReportSettings::showUnpaid);
    in.withItems = settings.boolForKey(withItemsKey);
    in.printUnshortened = settings.boolForKey(ReportSettings::printUnshortened);
    in.printWithComment = settings.boolForKey(ReportSettings::printWithComment);
    return in;
}

QString rangeText(const QDate &begin, const QDate &end, const QLocale &locale)
{
    return QStringLiteral("%1 - %2").arg(medium(begin, locale), medium(end, locale));
}

namespace {

QString headHtml(const ReportInput &in)
{
    return QStringLiteral(
               "%1<h2><span style=\"font-family: 'HelveticaNeue-Medium';\">%2</span></h2>"
               "<h3><small>Steuernummer: %3</small></h3><small><span style=\"font-family: "
               "'HelveticaNeue-Light';\">Datum: %4</span></small><br><br><br><br><h3><b>%5, "
               "%6</b></h3><span style=\"font-family: 'HelveticaNeue-Thin';\">%7</span></font>")
        .arg(in.source, in.company.toHtmlEscaped(), in.taxNumber.toHtmlEscaped(),
             medium(in.reportDate, in.locale), in.reportTitle.toHtmlEscaped(),
             rangeText(in.begin, in.end, in.locale),
             QStringLiteral("Posten: %1").arg(in.entries.size()));
}

QString summaryHtml(const ReportInput &in, const Totals &t)
{
    const auto cell = [&](double value) {
        return AmountText::withCurrency(AmountText::commaStringFromNumber(value, in.locale),
                                        in.currency);
    };
    const auto heading = [](const QString &word, const QString &line) {
        return QStringLiteral("<td style=\"width: 102px; text-align: right;\"><b>%1</b><br><span "
                              "style=\"font-family: 'HelveticaNeue-Light';\"><small>%2</small>"
                              "</span></td>")
            .arg(word, line);
    };
    QString totalsPart =
        QStringLiteral("<table style=\"width: 475px; font-size: 10px;\" border=\"0\" "
                       "cellpadding=\"2\" cellspacing=\"2\"><tbody><tr><td style=\"height: 46px; "
                       "width: 136px; text-align: right;\"></td>")
        + heading(QStringLiteral("Ausgaben"), QStringLiteral("mit Steuern"))
        + heading(QStringLiteral("Ausgaben"), QStringLiteral("ohne Steuern"))
        + heading(QStringLiteral("Einnahmen"), QStringLiteral("mit Steuern"))
        + heading(QStringLiteral("Einnahmen"), QStringLiteral("ohne Steuern"))
        + QStringLiteral("</tr>");
    // Amount cells never wrap: Qt would break an amount after its first thousands dot.
    totalsPart += QStringLiteral("<tr><td style=\"text-align: right;\"> </td><td style=\"height: "
                                 "24px; text-align: right; white-space: nowrap;\">%1</td><td "
                                 "style=\"text-align: right; white-space: nowrap;\">%2</td><td "
                                 "style=\"text-align: right; white-space: nowrap;\">%3</td><td "
                                 "style=\"text-align: right; white-space: nowrap;\">%4</td></tr>")
                      .arg(cell(t.expenseWith), cell(t.expenseWithout), cell(t.incomeWith),
                           cell(t.incomeWithout));

    QString balancePart =
        QStringLiteral(
            "<table style=\"width: 475px; font-size: 12px;\" border=\"0\" cellpadding=\"2\" "
            "cellspacing=\"2\"><tbody><tr><td style=\"height: 46px; width: 136px;\"></td><td "
            "style=\"width: 102px;\"></td><td style=\"width: 102px;\"></td><td style=\"width: "
            "122px; text-align: right;\">Saldo<br><span style=\"font-family: "
            "'HelveticaNeue-Light';\"><small><small>mit Steuern</small></small></span></td><td "
            "style=\"width: 122px; text-align: right;\"><b>Saldo<br>ohne Steuern</b></td></tr>"
            "<tr><td></td><td style=\"height: 46px;\"></td><td></td><td style=\"text-align: "
            "right; white-space: nowrap;\">%1</td><td style=\"text-align: right; white-space: "
            "nowrap;\"><b>%2</b></td></tr></tbody></table>")
            .arg(cell(t.finalAmountWith), cell(t.finalAmountWithout));
    if (in.showUnpaid) {
        const QString spaces = QString(QStringLiteral("&nbsp;")).repeated(9);
        const auto row = [&](const QString &height, const QString &label, const QString &value) {
            return QStringLiteral("<tr><td style=\"width: 324px;%1 text-align: right;\"></td>"
                                  "<td style=\"width: 112px; text-align: right;\">%2</td>"
                                  "<td style=\"width: 112px; text-align: right;\">%3</td>"
                                  "<td style=\"width: 112px; text-align: right; white-space: nowrap;\">%4</td>"
                                  "</tr>")
                .arg(height, spaces, label, value);
        };
        balancePart +=
            QStringLiteral("<br><br><table style=\"width: 475px; font-size: 9px;\" border=\"0\" "
                           "cellpadding=\"2\" cellspacing=\"2\"><tbody>")
            + row(QStringLiteral(" height: 32px;"), QStringLiteral("<br>&nbsp;"),
                  QStringLiteral("<b>Offene Posten</b>"))
            + row(QString(), QStringLiteral("mit Steuern:"), cell(t.openWith))
            + row(QString(), QStringLiteral("<b>ohne Steuern:</b>"),
                  QStringLiteral("<b>%1</b>").arg(cell(t.openWithout)));
    }
    return QStringLiteral("%1</tbody></table><br><br><br>%2</tbody></table>")
        .arg(totalsPart, balancePart);
}

PrinterItemPtr placed(PrinterItemPtr item, double left, double right, double top, double bottom,
                      double vertical, double horizontal)
{
    item->setLeftMargin(left);
    item->setRightMargin(right);
    item->setTopMargin(top);
    item->setBottomMargin(bottom);
    item->setVerticalInset(vertical);
    item->setHorizontalInset(horizontal);
    return item;
}

PrinterItemPtr block(const QString &html, double left, double right, double top, double bottom,
                     double vertical, double horizontal)
{
    return placed(ReportItems::htmlItem(html), left, right, top, bottom, vertical, horizontal);
}

} // namespace

PrinterItems reportItems(const ReportInput &in)
{
    PrinterItems items = ReportItems::printItemArrayWithTitle(headHtml(in));
    const Totals t = totals(in.entries);
    items.append(block(summaryHtml(in, t), 40, 40, 40, 0, 0, 0));
    if (!in.withItems)
        return items;

    PrinterItemPtr title =
        block(QStringLiteral("<h4>%1, %2</h4>")
                  .arg(in.reportTitle.toHtmlEscaped(), rangeText(in.begin, in.end, in.locale)),
              40, 40, 0, 0, 5, 3);
    title->setPageBreakBefore(true);
    items.append(title);
    items.append(block(EntryHtml::headerHtml(), 40, 40, 0, 0, 3, 0));
    items.append(block(ReportItems::ruleHtml(), 40, 40, -20, 20, 3, 0));

    EntryHtml::Options options;
    options.printUnshortened = in.printUnshortened;
    options.printWithComment = in.printWithComment;
    options.locale = in.locale;
    qint64 number = 0;
    for (const ItemPtr &item : byDate(in.entries)) {
        ++number;
        PrinterItemPtr entry = placed(
            ReportItems::piecedHtmlItem(EntryHtml::printedEntryBlock(*item, number, options)), 40,
            40, 0, -6, 3, 0);
        if (number % 2 == 0)
            entry->setBackgroundColor(QColor::fromRgbF(0.98f, 0.98f, 0.98f, 1.0f));
        items.append(entry);
    }
    return items;
}

QString footerText(const ReportInput &in)
{
    return QStringLiteral("%1  |  %2, %3")
        .arg(in.company, in.reportTitle, rangeText(in.begin, in.end, in.locale));
}

namespace {

QString pageFooter(const ReportInput &in)
{
    return QStringLiteral("Seite <pageNumber/> von <pageCount/>  |  ") + footerText(in);
}

} // namespace

QByteArray reportPdf(const ReportInput &in)
{
    return ReportRendering::pdf(reportItems(in), pageFooter(in));
}

bool printReport(const ReportInput &in, QPagedPaintDevice &printer)
{
    return ReportRendering::print(reportItems(in), pageFooter(in), printer);
}

QString proposedFileName(const QString &reportTitle)
{
    QString name = reportTitle;
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString writeWorkbook(const QString &path, const QString &reportTitle,
                      const QList<ItemPtr> &entries, bool openSums,
                      const std::function<bool()> &stopped)
{
    return WorkbookWriter(reportTitle, reportTitle, byDate(entries), openSums)
        .write(path, stopped);
}

} // namespace CustomReport
