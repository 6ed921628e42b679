/*
 * Turns stored values into the German texts of lists, prints and CSV files, and reads typed sums
 * back as whole cents. Amounts pass through writeAmount(), with appendAmount() wording the values
 * it declines; stored dates pass through localDay() and then appendDayText(). Both typedSum() and
 * typedSumTooLarge() rest on an AmountReader reading, so a refused amount and its reason agree.
 * Beyond formatting, the file also writes exports and reports a failed write.
 */
#include "ledgers/ledgertext.h"

#include "foundation/amountreader.h"

#include "foundation/spreadsheetsafe.h"

#include "entries/vatcalculation.h"
#include "app/textcleaning.h"
#include "platform/alerts.h"
#include "platform/checkedwrite.h"
#include "platform/panels.h"
#include "platform/paths.h"
#include "platform/record.h"
#include "platform/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <cmath>

namespace LedgerText {

namespace {
// Stands in for absent keys, so a slot always has something to point at and operator[] can
// dereference without a test.
const Value noValue;
} // namespace

// Builds a table indexed by key id, with -1 in the gaps. Keys with the ids 7 and 3 give eight
// entries: slot 0 at index 7 and slot 1 at index 3. For a key listed twice only the later slot
// receives the value.
KeyReader::KeyReader(const QStringList &keys)
{
    for (qsizetype slot = 0; slot < keys.size(); ++slot) {
        const Properties::KeyId id = Properties::internKey(keys.at(slot));
        if (id >= quint32(m_slotOfId.size()))
            m_slotOfId.resize(qsizetype(id) + 1, -1);
        m_slotOfId[id] = qint16(slot);
    }
    m_values.fill(&noValue, keys.size());
}

// Keeps addresses, not copies: what operator[] returns holds only until the next read() and while
// the record stays alive and unchanged.
void KeyReader::read(const Record &record)
{
    // Without this reset a key missing from this record would still show the previous record's
    // value.
    m_values.fill(&noValue);
    const Properties &properties = record.properties();
    const qsizetype known = m_slotOfId.size();
    for (qsizetype i = 0, n = properties.size(); i < n; ++i) {
        const Properties::KeyId id = properties.keyIdAt(i);
        // A record may carry keys with ids above the highest one asked for; they lie outside the
        // table.
        if (id < quint32(known)) {
            const qint16 slot = m_slotOfId.at(id);
            if (slot >= 0)
                m_values[slot] = &properties.valueAt(i);
        }
    }
}

QString storedAmount(const Value &stored)
{
    if (stored.isNull())
        return QString();
    const float value = float(stored.floatValue());
    // The bound itself stays plain: 1000 gives "1000,00", while 1000.5 gives "1.000,50".
    return amount(value, value > 1000);
}

QString amount(double value, bool grouped)
{
    QString text;
    appendAmount(text, value, grouped);
    return text;
}

void appendAmount(QString &out, double value, bool grouped)
{
    char buffer[amountLength];
    char *const end = buffer + sizeof buffer;
    // The characters sit at the tail of the buffer without a terminating zero, so the length comes
    // from the two pointers.
    if (const char *start = writeAmount(end, value, grouped)) {
        out += QLatin1StringView(start, end - start);
        return;
    }
    if (std::isnan(value))
        out += QLatin1StringView("NaN");
    else if (std::isinf(value))
        out += value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    else // beyond what a whole number of cents holds exactly
        out += QString::number(value, 'f', 2);
}

char *writeAmount(char *end, double value, bool grouped)
{
    if (!std::isfinite(value))
        return nullptr;
    // Works on the absolute value and adds the sign last: -1234.5 becomes 123450 cents, split into
    // 1234 and 50, and is written grouped as "-1.234,50".
    const double cents = std::round(std::fabs(value) * 100.0);
    // Keeps the conversion to qint64 in range and the text within the buffer: 16 digits, five
    // points, comma, two decimals and a sign make 25 characters.
    if (cents > 9.0e17)
        return nullptr;
    // Digits written from the right into a buffer: "-", groups of three, ",", two decimals.
    qint64 whole = qint64(cents) / 100;
    const int fraction = int(qint64(cents) % 100);
    char *p = end;
    *--p = char('0' + fraction % 10);
    *--p = char('0' + fraction / 10);
    *--p = ',';
    int digits = 0;
    // Runs at least once, so an amount below one still gets its leading zero: 0.05 becomes "0,05".
    do {
        if (grouped && digits > 0 && digits % 3 == 0)
            *--p = '.';
        *--p = char('0' + whole % 10);
        whole /= 10;
        ++digits;
    } while (whole > 0);
    // An amount that rounds to zero loses its sign: -0.004 gives "0,00".
    if (value < 0 && cents > 0)
        *--p = '-';
    return p;
}

namespace {

// Integer division in C++ cuts toward zero, which would put moments before 1970 into the following
// day. Here -1 / 86400 gives -1, not 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Writes the last two digits, so 2026 gives "26". The value must not be negative, or the
// characters would not be digits.
void appendTwoDigits(QString &out, int value)
{
    out += QLatin1Char(char('0' + value / 10 % 10));
    out += QLatin1Char(char('0' + value % 10));
}

void appendDayText(QString &text, const QDate &day, bool fullYear)
{
    if (!day.isValid())
        return;
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth);
    appendTwoDigits(text, dayOfMonth);
    text += QLatin1Char('.');
    appendTwoDigits(text, month);
    text += QLatin1Char('.');
    // Four-digit years go out as two pairs, 2026 as 20 and 26; other years have no fixed width and
    // take the general conversion.
    if (fullYear && year >= 1000 && year <= 9999) {
        appendTwoDigits(text, year / 100);
        appendTwoDigits(text, year % 100);
    } else if (fullYear) {
        text += QString::number(year);
    } else {
        // The added 100 keeps years before the common era from giving a negative remainder: -44
        // becomes 56.
        appendTwoDigits(text, ((year % 100) + 100) % 100);
    }
}

QString dayText(const QDate &day, bool fullYear)
{
    QString text;
    if (day.isValid()) {
        text.reserve(10);
        appendDayText(text, day, fullYear);
    }
    return text;
}

} // namespace

QDate localDay(const Value &date)
{
    if (date.kind() != Value::Kind::Date)
        return QDate();
    const double seconds = date.secondsSinceReferenceDate();
    // Must come before the cast: converting NaN, infinity or a value beyond qint64 is undefined.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e13)
        return QDate();
    // Rounds down, so half a second before the reference date belongs to the second before it, not
    // to the date itself.
    const qint64 unix = qint64(std::floor(seconds)) + Value::referenceDateOffset;
    // The zone's offset changes at most at a quarter hour; it is looked up once per quarter, as
    // asking the zone for every one of many dates is what a long list's export spends its time on.
    thread_local QHash<qint64, int> offsets;
    const qint64 quarter = floorDiv(unix, 900);
    auto found = offsets.constFind(quarter);
    if (found == offsets.constEnd()) {
        // Bounds the cache of each thread. It is emptied before the insertion, so `found` refers
        // to an entry that is still there.
        if (offsets.size() > 4096)
            offsets.clear();
        found = offsets.insert(quarter,
                               QDateTime::fromSecsSinceEpoch(quarter * 900).offsetFromUtc());
    }
    // The offset is added before dividing into days: 82800 (23:00 UTC on 1 January 1970) with an
    // offset of 3600 gives 86400, hence day 1, 2 January.
    return QDate(1970, 1, 1).addDays(floorDiv(unix + found.value(), 86400));
}

QString shortDate(const Value &date)
{
    return dayText(localDay(date), false);
}

void appendShortDate(QString &out, const Value &date)
{
    appendDayText(out, localDay(date), false);
}

QString mediumDate(const Value &date)
{
    return dayText(localDay(date), true);
}

QString mediumDate(const QDate &date)
{
    return dayText(date, true);
}

QString printText(const QString &text, int limit, bool unshortened)
{
    // The cut comes before the escaping; the other way round it could split an entity such as
    // "&amp;", and the limit would count the escapes.
    if (!unshortened && text.size() > limit)
        return text.left(limit - 1).toHtmlEscaped() + QStringLiteral(" &hellip;");
    return text.toHtmlEscaped();
}

namespace {

// The unnamed encoding parameter is there so that the function fits as the callback of
// SpreadsheetSafe::appendCell().
void appendQuotesDoubled(QString &out, QStringView text, Encodings::Encoding)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
}

} // namespace

void appendCsvField(QString &out, QStringView text, bool doubleQuotes)
{
    out += QLatin1Char('"');
    // A text without quotes is appended in one piece; only the others go character by character.
    if (doubleQuotes && text.contains(QLatin1Char('"')))
        appendQuotesDoubled(out, text, Encodings::Encoding::Utf8);
    else
        out += text;
    out += QLatin1Char('"');
    out += QLatin1Char(';');
}

void appendCsvTextField(QString &out, QStringView text, bool doubleQuotes)
{
    out += QLatin1Char('"');
    SpreadsheetSafe::appendCell(out, text, Encodings::Encoding::Utf8,
                                doubleQuotes ? appendQuotesDoubled : nullptr);
    out += QLatin1Char('"');
    out += QLatin1Char(';');
}

QString csvField(const QString &text, bool doubleQuotes)
{
    QString field;
    field.reserve(text.size() + 3);
    field += QLatin1Char('"');
    // replace() changes the string it is called on, hence the temporary copy.
    if (doubleQuotes && text.contains(QLatin1Char('"')))
        field += QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\""));
    else
        field += text;
    field += QStringLiteral("\";");
    return field;
}

namespace {

// What a sheet's sum field holds: a text as typed, or a number the settings store holds.
AmountReader::Reading storedReading(const Settings &settings, const QString &key)
{
    const QVariant stored = settings.valueForKey(key);
    // A key never stored counts as a sum of zero, as does a blank text below.
    if (!stored.isValid())
        return {0.0, false};
    if (stored.typeId() == QMetaType::QString || stored.typeId() == QMetaType::QByteArray) {
        if (stored.toString().trimmed().isEmpty())
            return {0.0, false};
        return AmountReader::read(stored.toString());
    }
    bool ok = false;
    const double number = stored.toDouble(&ok);
    if (!ok)
        return {};
    AmountReader::Reading reading;
    reading.amount = AmountReader::checked(number);
    // A stored number has no spelling to get wrong, so one that checked() refuses counts as too
    // large.
    reading.tooLarge = !reading.amount;
    return reading;
}

// Keeps "no usable amount" apart from zero, which is a valid sum.
std::optional<float> inCents(const AmountReader::Reading &reading)
{
    if (!reading.amount)
        return std::nullopt;
    return AmountReader::wholeCents(*reading.amount);
}

} // namespace

std::optional<float> typedSum(const QString &text)
{
    // Blank text is settled here as zero and never reaches the reader.
    if (text.trimmed().isEmpty())
        return 0.0f;
    return inCents(AmountReader::read(text));
}

std::optional<float> typedSum(const Settings &settings, const QString &key)
{
    return inCents(storedReading(settings, key));
}

bool typedSumTooLarge(const QString &text)
{
    return AmountReader::read(text).tooLarge;
}

bool typedSumTooLarge(const Settings &settings, const QString &key)
{
    return storedReading(settings, key).tooLarge;
}

QString writeFailedText(const QString &path)
{
    return QStringLiteral("Die Datei „%1“ konnte nicht gesichert werden.")
        .arg(QFileInfo(path).fileName());
}

bool writeFile(const QString &path, const QByteArray &bytes, CheckedWrite::Mode mode)
{
    const Result<void> written = CheckedWrite::write(path, bytes, mode);
    if (!written.ok()) {
        Alerts::current().run(
            "Fehler!", UiText::verbatim(writeFailedText(path) + QLatin1Char(' ') + written.error),
            {UiText("OK")});
    }
    return written.ok();
}

bool exportCsv(const QString &text, const QString &proposedName)
{
    SavePanel panel;
    panel.title = UiText("CSV Datei Exportieren");
    panel.proposedName = proposedName;
    panel.allowedExtension = QStringLiteral("csv");
    panel.canCreateDirectories = true;
    const QString path = Panels::current().save(panel);
    // Cancelling ends without an alert; a failed write also returns false, but writeFile() has
    // then told the user.
    if (path.isEmpty())
        return false;
    return writeFile(path, TextCleaning::zapGremlinsInString(text).toUtf8());
}

QString pdfPath(const QString &fileName)
{
    const QString folder = Paths::applicationSupportFolder();
    // Leaves an existing folder alone, so it can run on every call; the file itself is not created
    // here.
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileName);
}

} // namespace LedgerText
