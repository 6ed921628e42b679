#include "platform/settings.h"

#include "platform/value.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcSettings, "kolvar.settings")

namespace {

// The file is a JSON object of key → value, readable and editable by hand. Texts and truth values
// stand as themselves; every other kind carries its name, so that it reads back as written:
//   "prefsCompany": "Muster GmbH",        "isSetupDone": true,
//   "backupAlertInt": {"int": 5},          "backupCount": {"integer": 12},
//   "prefs1Rate": {"double": 19},          "customSplitValue": {"float": 0.5},
//   "rememberDate": {"date": "2024-03-01T09:30:00.000Z"},
//   "someBytes": {"data": "<base64>"},     "AppleLanguages": ["de"],
//   "someDictionary": {"dictionary": {...}}
const QString tagInt = QStringLiteral("int");
const QString tagInteger = QStringLiteral("integer");
const QString tagFloat = QStringLiteral("float");
const QString tagDouble = QStringLiteral("double");
const QString tagDate = QStringLiteral("date");
const QString tagData = QStringLiteral("data");
const QString tagDictionary = QStringLiteral("dictionary");

constexpr int maxNesting = 64; // a hand-edited file cannot make the reader recurse without end

QJsonValue encodeNumber(double value)
{
    // JSON has no spelling for these; the reader accepts the texts.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return value;
}

bool decodeNumber(const QJsonValue &value, double *number)
{
    if (value.isDouble()) {
        *number = value.toDouble();
        return true;
    }
    const QString text = value.toString();
    if (text == QLatin1String("nan"))
        *number = std::numeric_limits<double>::quiet_NaN();
    else if (text == QLatin1String("inf"))
        *number = std::numeric_limits<double>::infinity();
    else if (text == QLatin1String("-inf"))
        *number = -std::numeric_limits<double>::infinity();
    else
        return false;
    return true;
}

QJsonObject tagged(const QString &tag, const QJsonValue &value)
{
    return QJsonObject{{tag, value}};
}

// A date as a point in time: a date alone stands for its local midnight. Taken when the value is
// stored, while the time zone is known for certain.
QDateTime utcDate(const QVariant &value)
{
    const QDateTime date =
        value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
    return date.isValid() ? date.toUTC() : QDateTime();
}

// Dates anywhere in a value as UTC points in time, so that writing them needs no time zone.
QVariant withUtcDates(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return utcDate(value);
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant &element : list)
            element = withUtcDates(element);
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (QVariant &element : map)
            element = withUtcDates(element);
        return map;
    }
    default:
        return value;
    }
}

QString digits(qint64 number, int width)
{
    return QString::number(number).rightJustified(width, QLatin1Char('0'));
}

// "2024-03-01T09:30:00.000Z" from the milliseconds since 1970, in plain arithmetic: no time zone,
// locale or other state of the process is involved, so it gives the same text at any moment,
// also while the program ends. Empty for a year outside 0001-9999, which the reader cannot take.
QString isoText(qint64 msecs)
{
    constexpr qint64 msecsPerDay = 86400000;
    qint64 days = msecs / msecsPerDay;
    qint64 rest = msecs % msecsPerDay;
    if (rest < 0) {
        rest += msecsPerDay;
        --days;
    }
    // The proleptic Gregorian calendar counted in 400-year eras from 0000-03-01.
    const qint64 shifted = days + 719468;
    const qint64 era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const qint64 dayOfEra = shifted - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    const qint64 day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const qint64 month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 1 || year > 9999)
        return QString();
    return digits(year, 4) + QLatin1Char('-') + digits(month, 2) + QLatin1Char('-') +
           digits(day, 2) + QLatin1Char('T') + digits(rest / 3600000, 2) + QLatin1Char(':') +
           digits(rest / 60000 % 60, 2) + QLatin1Char(':') + digits(rest / 1000 % 60, 2) +
           QLatin1Char('.') + digits(rest % 1000, 3) + QLatin1Char('Z');
}

// The stored text of a date; empty when there is none to write.
QString dateText(const QVariant &value)
{
    QDateTime date = value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
    // Stored dates are UTC already; another one (never expected) is converted here.
    if (!date.isValid() || date.timeSpec() != Qt::UTC)
        date = utcDate(value);
    return date.isValid() ? isoText(date.toMSecsSinceEpoch()) : QString();
}

QJsonValue encode(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
        return tagged(tagInt, value.toInt());
    case QMetaType::LongLong:
        return tagged(tagInteger, value.toLongLong());
    case QMetaType::Float:
        return tagged(tagFloat, encodeNumber(double(value.toFloat())));
    case QMetaType::Double:
        return tagged(tagDouble, encodeNumber(value.toDouble()));
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QString text = dateText(value);
        if (text.isEmpty())
            return QJsonValue(QJsonValue::Undefined);
        return tagged(tagDate, text);
    }
    case QMetaType::QByteArray:
        return tagged(tagData, QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray array;
        const QVariantList list = value.toList();
        for (const QVariant &element : list) {
            const QJsonValue encoded = encode(element);
            if (encoded.isUndefined())
                return encoded;
            array.append(encoded);
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            const QJsonValue encoded = encode(it.value());
            if (encoded.isUndefined())
                return encoded;
            object.insert(it.key(), encoded);
        }
        return tagged(tagDictionary, object);
    }
    default:
        return QJsonValue(QJsonValue::Undefined); // refused earlier by Settings::isStorable
    }
}

bool decode(const QJsonValue &json, QVariant *value, int depth)
{
    if (depth > maxNesting)
        return false;
    if (json.isBool()) {
        *value = json.toBool();
        return true;
    }
    if (json.isString()) {
        QString text = json.toString();
        if (text.isNull())
            text = QLatin1String(""); // set but empty stays set
        *value = text;
        return true;
    }
    if (json.isArray()) {
        QVariantList list;
        const QJsonArray array = json.toArray();
        for (const QJsonValue &element : array) {
            QVariant decoded;
            if (!decode(element, &decoded, depth + 1))
                return false;
            list.append(decoded);
        }
        *value = list;
        return true;
    }
    if (!json.isObject() || json.toObject().size() != 1)
        return false;
    const QJsonObject object = json.toObject();
    const QString tag = object.begin().key();
    const QJsonValue inner = object.begin().value();
    if (tag == tagInt || tag == tagInteger) {
        if (!inner.isDouble())
            return false;
        const qint64 number = inner.toInteger(std::numeric_limits<qint64>::min());
        if (number == std::numeric_limits<qint64>::min() && inner.toDouble() != double(number))
            return false; // a fraction or out of range
        if (tag == tagInt) {
            if (number < std::numeric_limits<int>::min() ||
                number > std::numeric_limits<int>::max())
                return false;
            *value = int(number);
        } else {
            *value = number;
        }
        return true;
    }
    if (tag == tagFloat || tag == tagDouble) {
        double number = 0;
        if (!decodeNumber(inner, &number))
            return false;
        *value = tag == tagFloat ? QVariant(float(number)) : QVariant(number);
        return true;
    }
    if (tag == tagDate) {
        const QDateTime date = QDateTime::fromString(inner.toString(), Qt::ISODateWithMs);
        if (!date.isValid())
            return false;
        *value = date;
        return true;
    }
    if (tag == tagData) {
        if (!inner.isString())
            return false;
        const auto bytes = QByteArray::fromBase64Encoding(inner.toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            return false;
        *value = *bytes;
        return true;
    }
    if (tag == tagDictionary) {
        if (!inner.isObject())
            return false;
        QVariantMap map;
        const QJsonObject entries = inner.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            QVariant decoded;
            if (!decode(it.value(), &decoded, depth + 1))
                return false;
            map.insert(it.key(), decoded);
        }
        *value = map;
        return true;
    }
    return false;
}

// The file is read again whenever another program changed it: a bad key is named once per file.
void reportOnce(const char *what, const QString &key, const QIODevice &device)
{
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    const QString where = file ? file->fileName() : QString();
    static QMutex mutex;
    static QSet<QString> reported;
    QMutexLocker locker(&mutex);
    const QString entry = QLatin1String(what) + key + QLatin1String(" in ") + where;
    if (!reported.contains(entry)) {
        reported.insert(entry);
        qCWarning(lcSettings).noquote() << entry;
    }
}

// Set while a store is closed after the application has gone: its pending changes are dropped.
thread_local bool t_closed = false;

bool readSettingsFile(QIODevice &device, QSettings::SettingsMap &map)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(device.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcSettings) << "settings file is not readable:" << error.errorString();
        return false;
    }
    // One bad value (edited by hand, or written by an older version) costs its key alone: the key
    // reads as unset and the next write leaves it out; every other key is read.
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QVariant value;
        if (decode(it.value(), &value, 0))
            map.insert(it.key(), value);
        else
            reportOnce("unreadable value dropped: ", it.key(), device);
    }
    return true;
}

bool writeSettingsFile(QIODevice &device, const QSettings::SettingsMap &map)
{
    if (t_closed)
        return false; // the file stays as written last
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        // Only what the reader takes back is written; a value without a spelling is left out
        // rather than keeping every other key from the disk.
        const QJsonValue value = encode(it.value());
        if (value.isUndefined())
            reportOnce("value not written: ", it.key(), device);
        else
            object.insert(it.key(), value);
    }
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    return device.write(bytes) == bytes.size();
}

QSettings::Format settingsFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(
        QStringLiteral("conf"), readSettingsFile, writeSettingsFile, Qt::CaseSensitive);
    return format;
}

// The number and truth readings of texts are those of record values; only the settings read an
// exponent as well, as user defaults do.
qint64 leadingInteger(const QString &text)
{
    return ValueViews::integerFromText(text);
}

double leadingDouble(const QString &text)
{
    return ValueViews::floatFromText(text, true);
}

bool leadingTruth(const QString &text)
{
    return ValueViews::boolFromText(text);
}

qint64 truncated(double value)
{
    return ValueViews::truncatedInteger(value);
}

std::unique_ptr<Settings> &sharedInstance()
{
    static std::unique_ptr<Settings> instance;
    return instance;
}

} // namespace

Settings::Settings(const QString &filePath, QObject *parent)
    : QObject(parent)
{
    open(filePath);
}

Settings::~Settings()
{
    QMutexLocker locker(&m_mutex);
    // While the application runs, closing writes what is pending. Once it has gone (the shared
    // store ends with the process, after main) the program's last synchronize() was its last
    // word: what windows and objects torn down after it changed is not written, so a quit and a
    // stop signal leave the same file, and nothing is written with half the process gone.
    const bool late = !QCoreApplication::instance();
    t_closed = late;
    m_settings.reset();
    t_closed = false;
}

QString Settings::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kolvar/Kolvar.conf");
}

Settings &Settings::shared()
{
    static QMutex creation;
    QMutexLocker locker(&creation);
    std::unique_ptr<Settings> &instance = sharedInstance();
    if (!instance) {
        instance = std::make_unique<Settings>(defaultFilePath());
        // Its deferred writes are events; they need a thread whose event loop runs to the end.
        QCoreApplication *app = QCoreApplication::instance();
        if (app && instance->thread() != app->thread()) {
            instance->m_settings->moveToThread(app->thread());
            instance->moveToThread(app->thread());
        }
    }
    return *instance;
}

void Settings::resetShared(const QString &filePath)
{
    // The same object is kept, so references to the shared store stay valid.
    shared().open(filePath.isEmpty() ? defaultFilePath() : filePath);
}

std::unique_ptr<QSettings> Settings::makeSettings(const QString &filePath)
{
    // Constructing reads the file, and writes what another QSettings object over the same file
    // has pending: such changes are shared between the objects of one file.
    auto settings = std::make_unique<QSettings>(filePath, settingsFormat());
    if (settings->thread() != thread())
        settings->moveToThread(thread()); // the event filter works within one thread only
    settings->installEventFilter(this);
    return settings;
}

void Settings::open(const QString &filePath)
{
    std::unique_ptr<QSettings> settings = makeSettings(filePath);
    if (settings->status() == QSettings::FormatError) {
        // The next write would replace the file by the keys set in this run; keep the old one.
        const QString copy = filePath + QStringLiteral(".unreadable");
        QFile::remove(copy);
        if (QFile::copy(filePath, copy))
            qCWarning(lcSettings) << "unreadable settings file" << filePath << "kept as" << copy;
        else
            qCWarning(lcSettings) << "unreadable settings file" << filePath << "could not be kept";
    }
    QMutexLocker locker(&m_mutex);
    m_settings = std::move(settings);
}

bool Settings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest) {
        QMutexLocker locker(&m_mutex);
        if (watched == m_settings.get()) {
            // QSettings' own deferred write, taken over so that it runs under the lock.
            m_settings->sync();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QString Settings::fileName() const
{
    QMutexLocker locker(&m_mutex);
    return m_settings->fileName();
}

bool Settings::contains(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    return m_settings->contains(key);
}

QVariant Settings::valueForKey(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    return m_settings->value(key);
}

bool Settings::boolForKey(const QString &key) const
{
    const QVariant value = valueForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong() != 0;
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    case QMetaType::QString:
        return leadingTruth(value.toString());
    default:
        return false;
    }
}

qint64 Settings::integerForKey(const QString &key) const
{
    const QVariant value = valueForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Float:
    case QMetaType::Double:
        return truncated(value.toDouble());
    case QMetaType::QString:
        return leadingInteger(value.toString());
    default:
        return 0;
    }
}

double Settings::doubleForKey(const QString &key) const
{
    const QVariant value = valueForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return double(value.toLongLong());
    case QMetaType::Float:
        return double(value.toFloat());
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        return leadingDouble(value.toString());
    default:
        return 0.0;
    }
}

float Settings::floatForKey(const QString &key) const
{
    return float(doubleForKey(key));
}

QString Settings::stringForKey(const QString &key) const
{
    const QVariant value = valueForKey(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Float:
        return QString::number(double(value.toFloat()), 'g', 7);
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return QString();
    }
}

QVariantList Settings::arrayForKey(const QString &key) const
{
    const QVariant value = valueForKey(key);
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return value.toList();
    return {};
}

QByteArray Settings::dataForKey(const QString &key) const
{
    const QVariant value = valueForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

bool Settings::isStorable(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::QByteArray:
    case QMetaType::QStringList:
        return true;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return !dateText(value).isEmpty();
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::all_of(list.begin(), list.end(), isStorable);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.begin(), map.end(), isStorable);
    }
    default:
        return false;
    }
}

void Settings::store(const QString &key, const QVariant &value)
{
    const QVariant stored = withUtcDates(value);
    {
        QMutexLocker locker(&m_mutex);
        m_settings->setValue(key, stored);
    }
    Q_EMIT changed(key);
}

void Settings::setBool(const QString &key, bool value)
{
    store(key, value);
}

void Settings::setInteger(const QString &key, qint64 value)
{
    store(key, value);
}

void Settings::setFloat(const QString &key, float value)
{
    store(key, value);
}

void Settings::setDouble(const QString &key, double value)
{
    store(key, value);
}

void Settings::setString(const QString &key, const QString &value)
{
    store(key, value.isNull() ? QString(QLatin1String("")) : value);
}

bool Settings::setValue(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        remove(key);
        return true;
    }
    if (!isStorable(value)) {
        qCWarning(lcSettings) << "refused to store a value of kind" << value.typeName() << "under"
                              << key;
        return false;
    }
    if (value.typeId() == QMetaType::QString)
        setString(key, value.toString());
    else
        store(key, value);
    return true;
}

void Settings::remove(const QString &key)
{
    {
        QMutexLocker locker(&m_mutex);
        m_settings->remove(key);
    }
    Q_EMIT changed(key);
}

bool Settings::synchronize()
{
    QMutexLocker locker(&m_mutex);
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return true;
    // QSettings keeps reporting its first error for good. A fresh object over the same file takes
    // over what is still pending, tries the write again and reports how that went.
    std::unique_ptr<QSettings> fresh = makeSettings(m_settings->fileName());
    const bool written = fresh->status() == QSettings::NoError;
    m_settings = std::move(fresh);
    if (!written)
        qCWarning(lcSettings) << "settings could not be written to" << m_settings->fileName();
    return written;
}
