#include "platform/settings.h"

#include "platform/checkedwrite.h"
#include "platform/ownerfiles.h"
#include "platform/settingswritergate.h"
#include "platform/value.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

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

bool readSettingsFile(QIODevice &device, QVariantMap &map)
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

bool writeSettingsFile(QIODevice &device, const QVariantMap &map)
{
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

// Keys set (with their new value) or removed (none) and not yet written.
using Changes = QMap<QString, std::optional<QVariant>>;

void applyChanges(const Changes &changes, QVariantMap *keys)
{
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value())
            keys->insert(it.key(), *it.value());
        else
            keys->remove(it.key());
    }
}

// The next write replaces a file that is not JSON by the keys known here; what it held is kept.
void keepUnreadable(const QString &path)
{
    const QString copy = path + QStringLiteral(".unreadable");
    const Result<void> kept = CheckedWrite::copy(path, copy, CheckedWrite::Mode::OwnerOnly);
    if (kept.ok())
        qCWarning(lcSettings) << "unreadable settings file" << path << "kept as" << copy;
    else
        qCWarning(lcSettings) << "unreadable settings file" << path << "could not be kept:"
                              << kept.error;
}

enum class FileRead { Read, Empty, NotJson, Failed };

// The keys of the settings file; a file that is missing or empty holds none.
FileRead readFile(const QString &path, QVariantMap *keys)
{
    keys->clear();
    const QFileInfo info(path);
    if (!info.exists())
        return FileRead::Empty;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSettings) << "settings file could not be read:" << path
                              << (info.isDir() ? QStringLiteral("a folder") : file.errorString());
        return FileRead::Failed;
    }
    if (file.size() == 0)
        return FileRead::Empty;
    if (readSettingsFile(file, *keys))
        return FileRead::Read;
    keys->clear();
    keepUnreadable(path);
    return FileRead::NotJson;
}

} // namespace

// The keys of one settings file, shared by every store of this process over it. Readers and
// writers of keys work on the map in memory; the file is read and written apart from them, one
// write at a time.
class SettingsFile
{
public:
    explicit SettingsFile(const QString &path)
        : m_path(path)
    {}

    // The keys of the file at `path`; `created` tells whether the file was read for the first
    // time just now or other stores are over it already.
    static std::shared_ptr<SettingsFile> forPath(const QString &path, bool *created);

    QString path() const { return m_path; }

    bool contains(const QString &key) const
    {
        QMutexLocker locker(&m_mutex);
        return m_values.contains(key);
    }
    QVariant value(const QString &key) const
    {
        QMutexLocker locker(&m_mutex);
        return m_values.value(key);
    }
    void set(const QString &key, const QVariant &value)
    {
        QMutexLocker locker(&m_mutex);
        m_values.insert(key, value);
        m_changes.insert(key, value);
    }
    void remove(const QString &key)
    {
        QMutexLocker locker(&m_mutex);
        m_values.remove(key);
        m_changes.insert(key, std::nullopt);
    }
    bool hasChanges() const
    {
        QMutexLocker locker(&m_mutex);
        return !m_changes.isEmpty();
    }

    enum class Write {
        Background, // by the writer thread
        Closing,    // at once, after a write under way; nothing more when nothing is pending
        Now,        // the same, and without changes the file is read again
    };
    // Writes the changes made so far into the file as it is on the disk now, so that keys
    // another program wrote are kept and become visible here under the changes made meanwhile.
    // False when the file could not be read or written: the changes then wait for the next
    // write, under any made meanwhile.
    bool write(Write how);

private:
    void load();
    bool writeChanges(const Changes &changes, const QVariantMap &known, QVariantMap *keys,
                      Write how, QString *error);

    const QString m_path;
    QMutex m_fileMutex;     // held through each reading and writing of the file
    mutable QMutex m_mutex; // the maps below; never held while the disk is used
    QVariantMap m_values;   // what readers see: the file under the changes not yet written
    QVariantMap m_disk;     // the file as last read or written here
    Changes m_changes;
};

namespace {

struct SettingsFiles
{
    QMutex mutex;
    QHash<QString, std::weak_ptr<SettingsFile>> files;
};

SettingsFiles &settingsFiles()
{
    static auto *files = new SettingsFiles; // stores may close after the static objects went
    return *files;
}

void stopWriter();

// The one thread that writes settings files after changes, in the order they were handed over;
// a file handed over again while it waits is written once. Runs while the application object
// exists.
class SettingsWriter
{
public:
    static SettingsWriter &instance()
    {
        static auto *writer = new SettingsWriter; // it may be stopped after the static objects
        return *writer;
    }

    void request(std::shared_ptr<SettingsFile> file)
    {
        std::lock_guard locker(m_mutex);
        // While it stops, and once the application has gone, the changes wait for
        // synchronize() or the closing store.
        if (m_stopping || !QCoreApplication::instance())
            return;
        if (std::find(m_queue.begin(), m_queue.end(), file) == m_queue.end())
            m_queue.push_back(std::move(file));
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { run(); });
            static const bool atExit = std::atexit(stopWriter) == 0;
            Q_UNUSED(atExit);
        }
        QCoreApplication *app = QCoreApplication::instance();
        if (m_app != app) {
            // Stopped when the event loop ends, as the events that ask for writes stop then:
            // what is pending at that point waits for the program's last synchronize(), and
            // nothing changed afterwards is written. At the latest when the application goes.
            m_app = app;
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, stopWriter,
                             Qt::DirectConnection);
            qAddPostRoutine(stopWriter);
        }
        m_wake.notify_one();
    }

    // A write under way is finished; files still waiting are left to their stores. Started again
    // by the next request.
    void stop()
    {
        std::thread thread;
        {
            std::lock_guard locker(m_mutex);
            m_stopping = true;
            m_wake.notify_one();
            thread = std::move(m_thread);
        }
        if (thread.joinable())
            thread.join();
        std::lock_guard locker(m_mutex);
        m_queue.clear();
        m_stopping = false;
    }

private:
    void run()
    {
        for (;;) {
            std::shared_ptr<SettingsFile> file;
            {
                std::unique_lock locker(m_mutex);
                m_wake.wait(locker, [this] { return m_stopping || !m_queue.empty(); });
                if (m_stopping)
                    return;
                file = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // synchronize() or a closing store may have written the changes already.
            if (file->hasChanges()) {
                file->write(SettingsFile::Write::Background);
                SettingsWriterGate::ended();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<SettingsFile>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
    QPointer<QCoreApplication> m_app; // whose end stops the thread
};

void stopWriter()
{
    SettingsWriter::instance().stop();
}

} // namespace

std::shared_ptr<SettingsFile> SettingsFile::forPath(const QString &path, bool *created)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    SettingsFiles &registry = settingsFiles();
    QMutexLocker locker(&registry.mutex);
    if (std::shared_ptr<SettingsFile> existing = registry.files.value(absolute).lock()) {
        *created = false;
        return existing;
    }
    for (auto it = registry.files.begin(); it != registry.files.end();)
        it = it->expired() ? registry.files.erase(it) : std::next(it);
    auto file = std::make_shared<SettingsFile>(absolute);
    file->load(); // under the registry's lock: a second store over the file waits for the keys
    registry.files.insert(absolute, file);
    *created = true;
    return file;
}

void SettingsFile::load()
{
    QMutexLocker fileLocker(&m_fileMutex);
    QVariantMap keys;
    readFile(m_path, &keys);
    QMutexLocker locker(&m_mutex);
    m_disk = keys;
    m_values = keys;
}

bool SettingsFile::write(Write how)
{
    QMutexLocker fileLocker(&m_fileMutex);
    Changes changes;
    QVariantMap known;
    {
        QMutexLocker locker(&m_mutex);
        changes.swap(m_changes);
        known = m_disk;
    }
    QVariantMap keys;
    bool done = true;
    QString error;
    if (changes.isEmpty()) {
        if (how != Write::Now)
            return true;
        switch (readFile(m_path, &keys)) {
        case FileRead::Failed:
            return false;
        case FileRead::NotJson:
            keys = known; // the next write puts these back
            break;
        case FileRead::Read:
        case FileRead::Empty:
            break;
        }
    } else {
        done = writeChanges(changes, known, &keys, how, &error);
    }

    QMutexLocker locker(&m_mutex);
    if (done) {
        m_disk = keys;
        m_values = keys;
        applyChanges(m_changes, &m_values);
        return true;
    }
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (!m_changes.contains(it.key()))
            m_changes.insert(it.key(), it.value());
    }
    locker.unlock();
    qCWarning(lcSettings) << "settings could not be written to" << m_path << error;
    return false;
}

bool SettingsFile::writeChanges(const Changes &changes, const QVariantMap &known, QVariantMap *keys,
                                Write how, QString *error)
{
    if (how == Write::Background)
        SettingsWriterGate::pass();
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        *error = QStringLiteral("its folder could not be made");
        return false;
    }
    // Another program that writes the file the same way (read, merge, replace) waits meanwhile.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.lock()) {
        *error = QStringLiteral("it could not be locked");
        return false;
    }
    switch (readFile(m_path, keys)) {
    case FileRead::Failed:
        *error = QStringLiteral("it could not be read");
        return false;
    case FileRead::NotJson:
        *keys = known;
        break;
    case FileRead::Read:
    case FileRead::Empty:
        break;
    }
    applyChanges(changes, keys);

    // Restricted before a byte is written; flushed, checked and synced before it replaces the
    // file, so a full disk leaves the old file (a file system without modes keeps it as it can).
    const Result<void> written = CheckedWrite::write(
        m_path, [keys](QIODevice &file) { return writeSettingsFile(file, *keys); },
        CheckedWrite::Mode::OwnerOnly);
    if (!written.ok()) {
        *error = written.error;
        return false;
    }
    return true;
}

Settings::Settings(const QString &filePath, QObject *parent)
    : QObject(parent)
{
    open(filePath);
}

Settings::~Settings()
{
    // While the application runs, closing writes what is pending. Once it has gone (the shared
    // store ends with the process, after main) the program's last synchronize() was its last
    // word: what windows and objects torn down after it changed is not written, so a quit and a
    // stop signal leave the same file, and nothing is written with half the process gone.
    if (QCoreApplication::instance())
        m_file->write(SettingsFile::Write::Closing);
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
        // Its writes are asked for by events; they need a thread whose event loop runs to the end.
        QCoreApplication *app = QCoreApplication::instance();
        if (app && instance->thread() != app->thread())
            instance->moveToThread(app->thread());
    }
    return *instance;
}

void Settings::resetShared(const QString &filePath)
{
    // The same object is kept, so references to the shared store stay valid.
    shared().open(filePath.isEmpty() ? defaultFilePath() : filePath);
}

void Settings::open(const QString &filePath)
{
    // A file an earlier version left readable to others is the user's alone from now on.
    OwnerFiles::restrictPath(filePath);
    bool created = false;
    std::shared_ptr<SettingsFile> file = SettingsFile::forPath(filePath, &created);
    // Over a file other stores of this process are over, as over any other: their changes are
    // written and the file is read as it is now.
    if (!created)
        file->write(SettingsFile::Write::Now);
    std::shared_ptr<SettingsFile> previous;
    {
        QMutexLocker locker(&m_mutex);
        previous = std::exchange(m_file, file);
    }
    if (previous && previous != file)
        previous->write(SettingsFile::Write::Closing);
}

std::shared_ptr<SettingsFile> Settings::file() const
{
    QMutexLocker locker(&m_mutex);
    return m_file;
}

void Settings::requestWrite()
{
    // Changes made in one go are written together.
    if (!m_writeRequested.exchange(true))
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
}

bool Settings::event(QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest) {
        m_writeRequested = false;
        SettingsWriter::instance().request(file());
        return true;
    }
    return QObject::event(event);
}

QString Settings::fileName() const
{
    return file()->path();
}

bool Settings::contains(const QString &key) const
{
    return file()->contains(key);
}

QVariant Settings::valueForKey(const QString &key) const
{
    return file()->value(key);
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
    file()->set(key, withUtcDates(value));
    requestWrite();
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
    file()->remove(key);
    requestWrite();
    Q_EMIT changed(key);
}

bool Settings::synchronize()
{
    return file()->write(SettingsFile::Write::Now);
}
