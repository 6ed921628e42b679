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
        return tagged(tagDate, value.toDate().startOfDay().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QDateTime:
        return tagged(tagDate, value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QByteArray:
        return tagged(tagData, QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray array;
        const QVariantList list = value.toList();
        for (const QVariant &element : list)
            array.append(encode(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), encode(it.value()));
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

bool readSettingsFile(QIODevice &device, QSettings::SettingsMap &map)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(device.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcSettings) << "settings file is not readable:" << error.errorString();
        return false;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QVariant value;
        if (!decode(it.value(), &value, 0)) {
            qCWarning(lcSettings) << "settings file holds an unreadable value for" << it.key();
            return false;
        }
        map.insert(it.key(), value);
    }
    return true;
}

bool writeSettingsFile(QIODevice &device, const QSettings::SettingsMap &map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QJsonValue value = encode(it.value());
        if (value.isUndefined()) {
            qCWarning(lcSettings) << "cannot write the value of" << it.key();
            return false;
        }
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
    m_settings.reset(); // writes what is pending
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
        return value.toDate().isValid();
    case QMetaType::QDateTime:
        return value.toDateTime().isValid();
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
    {
        QMutexLocker locker(&m_mutex);
        m_settings->setValue(key, value);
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
