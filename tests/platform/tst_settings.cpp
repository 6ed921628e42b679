/*
 * Drives the settings store against real files in a temporary folder and checks both what readers
 * get from memory and what reaches the disk. A change is visible at once and gets into the JSON
 * file later: through synchronize(), through a background writer fed by the event loop, or when
 * the store closes. Stores over one path share their values, so many checks read a copy under a
 * new name. SettingsWriterGate stops the writer at a known point to fix the order of events. The
 * gate, the shared store, umask, TZ and the file size limit belong to the whole process and have
 * to be put back.
 */
#include "platform/fulldisk.h"
#include "platform/settings.h"
#include "platform/settingswritergate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <ctime>
#include <sys/resource.h>
#include <sys/stat.h>

class TestSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Only counts up, so no path is handed out twice; a second use would find the file or the
    // values left by an earlier test.
    int m_files = 0;
    // The first call gives "s1/Kolvar.conf". The folder is not created here: the store has to make
    // it on its first write, and a test that puts a file there beforehand calls mkpath itself.
    QString freshPath() { return m_dir.filePath(QStringLiteral("s%1/Kolvar.conf").arg(++m_files)); }

private Q_SLOTS:
    void kindsRoundTrip_data();
    void kindsRoundTrip();
    void unsetKeysReadEmpty();
    void emptyTextIsSet();
    void numberAndTextViews_data();
    void numberAndTextViews();
    void writeSeenAtOnceByEveryReader();
    void refusesKindsItCannotKeep();
    void failedWriteKeepsFile();
    void fullDiskKeepsFile_data();
    void fullDiskKeepsFile();
    void unreadableFileIsKept();
    void badValueCostsItsKeyAlone_data();
    void badValueCostsItsKeyAlone();
    void datesAreWrittenWithoutTheTimeZone();
    void sharedStoreUsesConfigFolder();
    void backgroundThreadsWriteAndRead();
    void mainThreadGoesOnWhileTheFileIsWritten_data();
    void mainThreadGoesOnWhileTheFileIsWritten();
    void failedWriteIsTriedAgain_data();
    void failedWriteIsTriedAgain();
    void otherProgramsKeysSurvive_data();
    void otherProgramsKeysSurvive();
    void untouchedFileKeepsItsBytes();
    void fileIsTheUsersAlone_data();
    void fileIsTheUsersAlone();
    void reopenedStoreReadsTheFile_data();
    void reopenedStoreReadsTheFile();

private:
    // The keys of `path` as the program's reader takes them from a copy, not from memory.
    QVariantMap readBack(const QString &path);
};

// Opens the writer's gate however the test ends, so no write stays held.
struct OpenGateAtEnd
{
    // Also runs when a failed check leaves the test early. In a passing test the gate is open by
    // then, so open() is called on an open gate.
    ~OpenGateAtEnd() { SettingsWriterGate::open(); }
};

// Key names come from the raw JSON, values from the store, so a key whose value the store cannot
// take appears with an invalid value instead of being absent. A missing file gives an empty map,
// which lets callers poll with QTRY_COMPARE until the file is there.
QVariantMap TestSettings::readBack(const QString &path)
{
    const QString copy = freshPath();
    if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(path, copy))
        return {};
    Settings reopened(copy);
    QVariantMap keys;
    QFile file(copy);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.insert(it.key(), reopened.valueForKey(it.key()));
    return keys;
}

void TestSettings::kindsRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");

    // The 250 milliseconds are there on purpose: a format that keeps whole seconds would fail the
    // comparison.
    const QDateTime date(QDate(2024, 3, 1), QTime(23, 30, 15, 250)); // local, Berlin
    QTest::newRow("bool true") << QVariant(true) << int(QMetaType::Bool);
    QTest::newRow("bool false") << QVariant(false) << int(QMetaType::Bool);
    QTest::newRow("int") << QVariant(-42) << int(QMetaType::Int);
    QTest::newRow("int zero") << QVariant(0) << int(QMetaType::Int);
    // This is 2^53 + 1. A double holds every whole number only up to 2^53, so a plain JSON number
    // read as double would come back as 9007199254740992.
    QTest::newRow("qint64 beyond double precision")
        << QVariant(qint64(9007199254740993LL)) << int(QMetaType::LongLong);
    QTest::newRow("qint64 minimum")
        << QVariant(std::numeric_limits<qint64>::min()) << int(QMetaType::LongLong);
    QTest::newRow("float") << QVariant(0.1f) << int(QMetaType::Float);
    QTest::newRow("double") << QVariant(0.1) << int(QMetaType::Double);
    // JSON writes 19.0 as 19, which alone cannot be told from an integer; the kind has to be
    // stored with the number.
    QTest::newRow("whole double stays double") << QVariant(19.0) << int(QMetaType::Double);
    QTest::newRow("text") << QVariant(QStringLiteral("Ermäßigter Steuersatz \"7\"\n"))
                          << int(QMetaType::QString);
    QTest::newRow("empty text") << QVariant(QString(QLatin1String(""))) << int(QMetaType::QString);
    QTest::newRow("numeric text") << QVariant(QStringLiteral("19")) << int(QMetaType::QString);
    QTest::newRow("date") << QVariant(date) << int(QMetaType::QDateTime);
    QTest::newRow("list") << QVariant(QVariantList{QStringLiteral("de"), 3, true,
                                                   QVariantList{qint64(1), 2.5}})
                          << int(QMetaType::QVariantList);
    QTest::newRow("empty list") << QVariant(QVariantList()) << int(QMetaType::QVariantList);
    // The length is given because the first byte is zero, where a C string would end. The byte
    // 0xff is never valid in UTF-8, so the data cannot be stored as plain text.
    QTest::newRow("bytes") << QVariant(QByteArray("\x00\xff\x10 ok", 6))
                           << int(QMetaType::QByteArray);
    QTest::newRow("dictionary") << QVariant(QVariantMap{{QStringLiteral("a"), 1},
                                                        {QStringLiteral("b"), date}})
                                << int(QMetaType::QVariantMap);
}

void TestSettings::kindsRoundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    // A name with dots must stay one flat key and not be split into levels; the last check looks
    // it up in the top-level object.
    const QString key = QStringLiteral("updateTo4.2.1");
    const QString path = freshPath();
    {
        Settings settings(path);
        QVERIFY(settings.setValue(key, value));
        // The kind is checked beside the value because QVariant compares numbers across types: an
        // int 19 would equal a double 19.0.
        QCOMPARE(settings.valueForKey(key).typeId(), kind);
        QCOMPARE(settings.valueForKey(key), value);
        QVERIFY(settings.synchronize());
    }
    // A copy under a new name is read from disk, not from anything kept in memory.
    const QString copy = freshPath();
    QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
    QVERIFY(QFile::copy(path, copy));
    Settings reopened(copy);
    QVERIFY(reopened.contains(key));
    const QVariant read = reopened.valueForKey(key);
    QCOMPARE(read.typeId(), kind);
    QCOMPARE(read, value);
    // QString treats null and empty as equal, so the comparison above would let a null text pass
    // for a stored empty one.
    if (kind == QMetaType::QString)
        QVERIFY(!read.toString().isNull());

    // The file stays a plain JSON document a person can read.
    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QJsonDocument::fromJson(file.readAll()).object().contains(key));
}

void TestSettings::unsetKeysReadEmpty()
{
    // Every typed reader answers an unset key with its zero value, the same as for a stored false
    // or 0. Only contains() and an invalid valueForKey() tell the two apart.
    Settings settings(freshPath());
    const QString key = QStringLiteral("prefs3Rate");
    QVERIFY(!settings.contains(key));
    QVERIFY(!settings.valueForKey(key).isValid());
    QCOMPARE(settings.boolForKey(key), false);
    QCOMPARE(settings.integerForKey(key), 0);
    QCOMPARE(settings.doubleForKey(key), 0.0);
    QCOMPARE(settings.floatForKey(key), 0.0f);
    QVERIFY(settings.stringForKey(key).isNull());
    QVERIFY(settings.arrayForKey(key).isEmpty());
    QVERIFY(settings.dataForKey(key).isNull());

    // A removed key has to look exactly like one that was never set.
    settings.setBool(key, true);
    settings.remove(key);
    QVERIFY(!settings.contains(key));
    QCOMPARE(settings.boolForKey(key), false);
    QVERIFY(settings.setValue(QStringLiteral("k"), 5));
    QVERIFY(settings.setValue(QStringLiteral("k"), QVariant())); // an invalid value removes
    QVERIFY(!settings.contains(QStringLiteral("k")));
}

void TestSettings::emptyTextIsSet()
{
    // Empty text and an unset key have to stay distinct across a restart: the first reads as an
    // empty string that is not null, the second as null. The first store is closed before the
    // second one opens.
    const QString path = freshPath();
    {
        Settings settings(path);
        settings.setString(QStringLiteral("customLocationPath"), QLatin1String(""));
        settings.setString(QStringLiteral("importFilePath"), QString()); // null is stored as ""
        QVERIFY(settings.synchronize());
    }
    Settings settings(path);
    for (const QString &key :
         {QStringLiteral("customLocationPath"), QStringLiteral("importFilePath")}) {
        QVERIFY2(settings.contains(key), qPrintable(key));
        QVERIFY2(!settings.stringForKey(key).isNull(), qPrintable(key));
        QVERIFY(settings.stringForKey(key).isEmpty());
    }
}

void TestSettings::numberAndTextViews_data()
{
    // The columns give the four views of one stored value. For text, the integer view takes the
    // leading digits, the double view the longest leading number and the bool view a number other
    // than zero or a word such as YES; "2e3" therefore reads as true, 2 and 2000.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<qint64>("asInteger");
    QTest::addColumn<double>("asDouble");
    QTest::addColumn<QString>("asString"); // null: no text view

    const qint64 max = std::numeric_limits<qint64>::max();
    QTest::newRow("integer text") << QVariant(QStringLiteral("12")) << true << qint64(12) << 12.0
                                  << QStringLiteral("12");
    // Leading blanks and a sign are accepted and the number ends at the first character that does
    // not fit, while the text view returns the string untouched, blanks included.
    QTest::newRow("blanks, sign, trailing text")
        << QVariant(QStringLiteral("  -7 Tage")) << true << qint64(-7) << -7.0
        << QStringLiteral("  -7 Tage");
    QTest::newRow("decimal text") << QVariant(QStringLiteral("1.9")) << true << qint64(1) << 1.9
                                  << QStringLiteral("1.9");
    QTest::newRow("German decimal comma stops the number")
        << QVariant(QStringLiteral("1,5")) << true << qint64(1) << 1.0 << QStringLiteral("1,5");
    QTest::newRow("exponent") << QVariant(QStringLiteral("2e3")) << true << qint64(2) << 2000.0
                              << QStringLiteral("2e3");
    QTest::newRow("leading zeros")
        << QVariant(QStringLiteral("007")) << true << qint64(7) << 7.0 << QStringLiteral("007");
    QTest::newRow("zero text") << QVariant(QStringLiteral("0")) << false << qint64(0) << 0.0
                               << QStringLiteral("0");
    // True although both number views give 0, so the bool view cannot be derived from the number
    // alone.
    QTest::newRow("YES") << QVariant(QStringLiteral("YES")) << true << qint64(0) << 0.0
                         << QStringLiteral("YES");
    QTest::newRow("true") << QVariant(QStringLiteral("true")) << true << qint64(0) << 0.0
                          << QStringLiteral("true");
    QTest::newRow("no") << QVariant(QStringLiteral("no")) << false << qint64(0) << 0.0
                        << QStringLiteral("no");
    QTest::newRow("words") << QVariant(QStringLiteral("Regelsteuersatz")) << false << qint64(0)
                           << 0.0 << QStringLiteral("Regelsteuersatz");
    // The text view here is empty but not null, unlike the rows for dates and lists, where null
    // means that there is no text view.
    QTest::newRow("empty text") << QVariant(QString(QLatin1String(""))) << false << qint64(0) << 0.0
                                << QString(QLatin1String(""));
    // The largest qint64 is about 9.2e18, so this text does not fit; the integer view stops at
    // that maximum instead of wrapping round, while the double view goes on to 1e20.
    QTest::newRow("huge integer text saturates")
        << QVariant(QStringLiteral("99999999999999999999")) << true << max << 1e20
        << QStringLiteral("99999999999999999999");
    QTest::newRow("int") << QVariant(5) << true << qint64(5) << 5.0 << QStringLiteral("5");
    QTest::newRow("qint64") << QVariant(qint64(-3000000000LL)) << true << qint64(-3000000000LL)
                            << -3e9 << QStringLiteral("-3000000000");
    // Cut towards zero, not rounded down: -2.7 gives -2, not -3.
    QTest::newRow("double fraction cut")
        << QVariant(-2.7) << true << qint64(-2) << -2.7 << QStringLiteral("-2.7");
    QTest::newRow("whole double") << QVariant(19.0) << true << qint64(19) << 19.0
                                  << QStringLiteral("19");
    // The integer view is 0 but the bool view is true, so the test for zero comes before the
    // fraction is cut. As a double the value shows the float's rounding error, yet its text is the
    // short "0.1".
    QTest::newRow("float") << QVariant(0.1f) << true << qint64(0) << double(0.1f)
                           << QStringLiteral("0.1");
    QTest::newRow("bool") << QVariant(true) << true << qint64(1) << 1.0 << QStringLiteral("1");
    QTest::newRow("date has no number or text")
        << QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0))) << false << qint64(0) << 0.0
        << QString();
    QTest::newRow("list has no number or text")
        << QVariant(QVariantList{1}) << false << qint64(0) << 0.0 << QString();
}

void TestSettings::numberAndTextViews()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, asBool);
    QFETCH(qint64, asInteger);
    QFETCH(double, asDouble);
    QFETCH(QString, asString);

    Settings settings(freshPath());
    const QString key = QStringLiteral("prefs1Rate");
    QVERIFY(settings.setValue(key, stored));
    QCOMPARE(settings.boolForKey(key), asBool);
    QCOMPARE(settings.integerForKey(key), asInteger);
    QCOMPARE(settings.doubleForKey(key), asDouble);
    QCOMPARE(settings.floatForKey(key), float(asDouble));
    QCOMPARE(settings.stringForKey(key), asString);
    // The comparison before this one cannot tell null from empty, and that difference is what
    // separates "no text view" from empty text.
    QCOMPARE(settings.stringForKey(key).isNull(), asString.isNull());
}

void TestSettings::writeSeenAtOnceByEveryReader()
{
    const QString path = freshPath();
    // Both stores are over the same path. The checks follow the writes without synchronize() or a
    // turn of the event loop, so the reader can only get the values from shared memory.
    Settings writer(path);
    Settings reader(path);
    // Expects one signal for setting and one for removing, two in all, each with the key as its
    // first argument.
    QSignalSpy changed(&writer, &Settings::changed);

    writer.setInteger(QStringLiteral("backupAlertInt"), 12);
    QCOMPARE(reader.integerForKey(QStringLiteral("backupAlertInt")), 12);
    writer.remove(QStringLiteral("backupAlertInt"));
    QVERIFY(!reader.contains(QStringLiteral("backupAlertInt")));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("backupAlertInt"));

    // The deferred write of the event loop reaches the file without synchronize().
    writer.setBool(QStringLiteral("isSetupDone"), true);
    // QTRY_VERIFY turns the event loop, which starts the deferred write. The file is read as soon
    // as it exists, so it has to appear complete under its final name.
    QTRY_VERIFY(QFile::exists(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("isSetupDone")),
             QJsonValue(true));
}

void TestSettings::refusesKindsItCannotKeep()
{
    const QString path = freshPath();
    Settings settings(path);
    // An acceptable change made first, so that the later synchronize() has something to write
    // besides the refused values.
    settings.setBool(QStringLiteral("firstStepsDone"), true);
    QVERIFY(!settings.setValue(QStringLiteral("point"), QPointF(1, 2)));
    // One element of an unsupported kind refuses the whole list; the 1 beside it is not stored on
    // its own.
    QVERIFY(!settings.setValue(QStringLiteral("list"), QVariantList{1, QPointF(1, 2)}));
    // An invalid date has no point in time to write, so it is refused like an unknown kind,
    // although QDateTime itself is supported.
    QVERIFY(!settings.setValue(QStringLiteral("date"), QDateTime()));
    QVERIFY(!settings.contains(QStringLiteral("point")));
    QVERIFY(!settings.contains(QStringLiteral("list")));
    // A refused value must not keep every later write from reaching the disk.
    QVERIFY(settings.synchronize());
    Settings reopened(path);
    QVERIFY(reopened.boolForKey(QStringLiteral("firstStepsDone")));
}

void TestSettings::failedWriteKeepsFile()
{
    const QString path = freshPath();
    {
        Settings settings(path);
        settings.setString(QStringLiteral("prefsCompany"), QStringLiteral("Muster GmbH"));
        QVERIFY(settings.synchronize());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes of the last good write, which the failed one must leave in place.
    const QByteArray before = file.readAll();
    file.close();

    // A file size limit makes the write fail even for root, who ignores permissions.
    rlimit saved{};
    // The limit found here is set again below; it applies to the whole process and would otherwise
    // make later tests fail as well.
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write return an error, which is the case to be tested.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    Settings settings(path);
    // 256 KiB of text against a limit of 64 KiB, so the new file cannot be completed whatever else
    // it holds.
    settings.setString(QStringLiteral("big"), QString(256 * 1024, QLatin1Char('x')));
    rlimit limited = saved;
    // Only the soft limit is lowered. An ordinary process may raise it again up to the hard limit,
    // but could not raise a lowered hard limit.
    limited.rlim_cur = 64 * 1024;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    // The result is kept and checked only after the limit is lifted: a failed QVERIFY returns at
    // once and would leave the limit in force.
    const bool written = settings.synchronize();
    QVERIFY(setrlimit(RLIMIT_FSIZE, &saved) == 0);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    // The value is still there for readers and reaches the disk once writing works again.
    QCOMPARE(settings.stringForKey(QStringLiteral("big")).size(), 256 * 1024);
    // Nothing is set again before this call, so the change that failed must still be marked as
    // waiting to be written.
    QVERIFY(settings.synchronize());
    Settings reopened(path);
    QCOMPARE(reopened.stringForKey(QStringLiteral("prefsCompany")), QStringLiteral("Muster GmbH"));
    QCOMPARE(reopened.stringForKey(QStringLiteral("big")).size(), 256 * 1024);
}

void TestSettings::fullDiskKeepsFile_data()
{
    // "room" is the number of bytes left free after filling, "size" the length of the text that
    // replaces the company name.
    QTest::addColumn<qint64>("room");
    QTest::addColumn<int>("size");
    QTest::newRow("no room, a small change") << qint64(0) << 10;
    // The lock beside the file takes the one block; the new file has none.
    QTest::newRow("one block, taken by the lock") << qint64(4096) << 10;
    QTest::newRow("one block, a large change") << qint64(4096) << 100'000;
}

// A full disk: the file stays as it was, and the next start reads every setting from it.
void TestSettings::fullDiskKeepsFile()
{
    QFETCH(qint64, room);
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("voll"));
    // Declared before the files and stores that live on it, so it is taken down after them; the
    // temporary folder, declared earlier still, goes last.
    FullDisk disk(folder);
    // The disk cannot be set up everywhere. The test is then skipped, since on an ordinary disk
    // the writes below would succeed.
    if (!disk.mounted())
        QSKIP(FullDisk::skipReason());
    const QString path = folder + QStringLiteral("/Kolvar.conf");
    {
        Settings settings(path);
        settings.setBool(QStringLiteral("veryFirstAlertDone"), true);
        settings.setString(QStringLiteral("prefsCompany"), QStringLiteral("Muster GmbH"));
        // Written while there is still room. This is the state that the failed write has to leave
        // behind.
        QVERIFY(settings.synchronize());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    QVERIFY(disk.fill(room));
    {
        Settings settings(path);
        settings.setString(QStringLiteral("prefsCompany"), QString(size, QLatin1Char('x')));
        QVERIFY(!settings.synchronize());
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    // Hidden files are listed too, so neither a half-written new file nor the lock may stay
    // behind; just the filler and the settings are left.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral(".filler"), QStringLiteral("Kolvar.conf")}));
    // All earlier stores are closed, so the text that failed to reach the disk is gone with them
    // and the company name has to come from the file.
    Settings next(path);
    QVERIFY(next.boolForKey(QStringLiteral("veryFirstAlertDone")));
    QCOMPARE(next.stringForKey(QStringLiteral("prefsCompany")), QStringLiteral("Muster GmbH"));
}

void TestSettings::unreadableFileIsKept()
{
    const QString path = freshPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    // The text breaks off in the middle of a value, so it is no JSON document at all. The company
    // name in front is complete but is not rescued from it.
    const QByteArray broken = "{\"prefsCompany\": \"Muster GmbH\", \"backupCount\": {\"int\": ";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    Settings settings(path);
    QVERIFY(!settings.contains(QStringLiteral("prefsCompany")));
    settings.setBool(QStringLiteral("isSetupDone"), true);
    settings.synchronize();

    // The next write puts a new file in the place of the broken one. The old bytes therefore have
    // to be set aside under this name, so a person can still recover what was in them.
    QFile kept(path + QStringLiteral(".unreadable"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), broken);
    Settings reopened(path);
    QVERIFY(reopened.boolForKey(QStringLiteral("isSetupDone")));
}

void TestSettings::badValueCostsItsKeyAlone_data()
{
    // Each row is raw JSON that is put in as the value of "rememberDate".
    QTest::addColumn<QByteArray>("bad");
    QTest::newRow("int with a fraction") << QByteArray(R"({"int": 1.5})");
    // 4294967296 is 2^32. Cut down to 32 bits it would become 0 and pass for a real setting.
    QTest::newRow("int beyond 32 bits") << QByteArray(R"({"int": 4294967296})");
    // A tagged value must have the JSON type its tag calls for. The text "12" is not converted
    // here, although integerForKey() would turn a plain stored text "12" into 12.
    QTest::newRow("integer as text") << QByteArray(R"({"integer": "12"})");
    QTest::newRow("float as text") << QByteArray(R"({"float": "0,5"})");
    QTest::newRow("double null") << QByteArray(R"({"double": null})");
    QTest::newRow("empty date") << QByteArray(R"({"date": ""})");
    QTest::newRow("date not ISO") << QByteArray(R"({"date": "01.03.2024"})");
    QTest::newRow("data not base64") << QByteArray(R"({"data": "%%%"})");
    QTest::newRow("dictionary not an object") << QByteArray(R"({"dictionary": [1]})");
    // A bad value inside a dictionary or list costs the whole top-level key, so readers never get
    // a container with a part missing.
    QTest::newRow("dictionary with a bad value")
        << QByteArray(R"({"dictionary": {"a": {"date": ""}}})");
    QTest::newRow("list with a bad element") << QByteArray(R"(["de", {"int": "x"}])");
    QTest::newRow("unknown tag") << QByteArray(R"({"colour": "red"})");
    // With two tags it is open which kind is meant, so neither is picked.
    QTest::newRow("two tags") << QByteArray(R"({"int": 1, "double": 2})");
    QTest::newRow("null") << QByteArray("null");
}

// The file as an older version, or a person editing it, may leave it: one key's value the reader
// cannot take. That key reads as unset; every other key is read and kept by the next write.
void TestSettings::badValueCostsItsKeyAlone()
{
    QFETCH(QByteArray, bad);
    const QString path = freshPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One good key stands before the bad one and three after it, which shows that reading goes
        // on past the bad value.
        file.write(R"({"prefs1Rate": {"double": 19}, "rememberDate": )" + bad +
                   R"(, "prefsDefaultDATEVKey1": "3", "prefsDocPath": "/home/anna/Dokumente",)"
                   R"( "backupCount": {"integer": 12}})");
    }
    // A failed QCOMPARE in here leaves only the lambda. That is why the test asks
    // currentTestFailed() after the first call before it goes on.
    const auto readsTheOthers = [](const Settings &settings) {
        QCOMPARE(settings.doubleForKey(QStringLiteral("prefs1Rate")), 19.0);
        QCOMPARE(settings.stringForKey(QStringLiteral("prefsDefaultDATEVKey1")),
                 QStringLiteral("3"));
        QCOMPARE(settings.stringForKey(QStringLiteral("prefsDocPath")),
                 QStringLiteral("/home/anna/Dokumente"));
        QCOMPARE(settings.integerForKey(QStringLiteral("backupCount")), 12);
    };
    const QRegularExpression named(QStringLiteral("^unreadable value dropped: rememberDate in "));
    // Has to be announced before the store opens. It also demands the warning: if no message fits
    // the pattern, the test fails.
    QTest::ignoreMessage(QtWarningMsg, named);
    Settings settings(path);
    QVERIFY(!settings.contains(QStringLiteral("rememberDate")));
    readsTheOthers(settings);
    if (QTest::currentTestFailed())
        return;
    // Another reader of the same file: the key was named once, that is enough.
    QTest::failOnWarning(named);
    // Opened over the same path while the first store is still open: the key is unset for this one
    // too, and a second warning would now fail the test.
    QVERIFY(!Settings(path).contains(QStringLiteral("rememberDate")));

    settings.setBool(QStringLiteral("isSetupDone"), true);
    QVERIFY(settings.synchronize());
    // Setting the file aside is kept for files that are no JSON document; here a single key was
    // lost, and the next write simply leaves it out.
    QVERIFY(!QFile::exists(path + QStringLiteral(".unreadable")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(
        !QJsonDocument::fromJson(file.readAll()).object().contains(QStringLiteral("rememberDate")));
    Settings reopened(path);
    readsTheOthers(reopened);
    QVERIFY(reopened.boolForKey(QStringLiteral("isSetupDone")));
}

// A date is fixed as a point in time when it is stored: writing it later needs no time zone (the
// last write of a run may come while the program ends), and a date the reader could not take is
// refused at once instead of costing its key later.
void TestSettings::datesAreWrittenWithoutTheTimeZone()
{
    const QString path = freshPath();
    // The UTC texts expected below hold only if the process starts in Berlin time.
    const QDateTime winter(QDate(2024, 3, 1), QTime(9, 30, 15, 250)); // Berlin, UTC+1
    const QDate summerDay(2024, 7, 1);                                // Berlin, UTC+2
    Settings settings(path);
    QVERIFY(settings.setValue(QStringLiteral("rememberDate"), winter));
    QVERIFY(settings.setValue(QStringLiteral("day"), summerDay));
    QVERIFY(settings.setValue(QStringLiteral("dates"), QVariantList{winter}));
    // ISO dates as written here have four digits for the year, so 10000 would produce a text that
    // the reader turns down.
    QVERIFY(!settings.setValue(QStringLiteral("farFuture"),
                               QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)));

    const QByteArray zone = qgetenv("TZ");
    // Moves the zone between setting and writing. Were the date converted on writing, 9:30 would
    // be taken as New York winter time, UTC-5, and the file would say 14:30Z instead of 08:30Z.
    qputenv("TZ", "America/New_York");
    // The C library keeps the zone it has read; without this call it could go on using the old
    // one.
    tzset();
    // Kept in a variable so that TZ is put back before any check can leave the test.
    const bool written = settings.synchronize();
    qputenv("TZ", zone);
    tzset();
    QVERIFY(written);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(object.value(QStringLiteral("rememberDate")).toObject().value(QStringLiteral("date")),
             QStringLiteral("2024-03-01T08:30:15.250Z"));
    // A plain date is stored as the start of its day: midnight in Berlin in summer, UTC+2, is
    // 22:00 UTC on the day before.
    QCOMPARE(object.value(QStringLiteral("day")).toObject().value(QStringLiteral("date")),
             QStringLiteral("2024-06-30T22:00:00.000Z"));
    QVERIFY(!object.contains(QStringLiteral("farFuture")));
    Settings reopened(path);
    QCOMPARE(reopened.valueForKey(QStringLiteral("rememberDate")).toDateTime(), winter);
    QCOMPARE(reopened.valueForKey(QStringLiteral("dates")), QVariant(QVariantList{winter}));
    // The file has no separate kind for a plain date, so it comes back as a date with time, at the
    // start of the day.
    QCOMPARE(reopened.valueForKey(QStringLiteral("day")).toDateTime(), summerDay.startOfDay());
}

void TestSettings::fileIsTheUsersAlone_data()
{
    QTest::addColumn<bool>("existing"); // a file an earlier version wrote readable to others
    QTest::newRow("new file") << false;
    QTest::newRow("existing file of mode 0644") << true;
}

// The settings hold the user's master data: whatever the umask, the file is the user's alone,
// one written before as well, and it reads back.
void TestSettings::fileIsTheUsersAlone()
{
    QFETCH(bool, existing);
    const QString path = freshPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    // The mask keeps the permission bits and drops the file type. A file that cannot be examined
    // gives -1, which equals none of the expected modes.
    const auto modeOf = [&path] {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                         : -1;
    };
    if (existing) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"prefsCompany": "Alt"})");
        file.close();
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                | QFile::ReadOther));
        QCOMPARE(modeOf(), 0644);
    }
    // Under this umask a file created in the usual way gets 0644, so 0600 can come only from the
    // store itself. The guard puts the old umask back on every way out.
    const mode_t umaskBefore = ::umask(022);
    const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
    {
        Settings settings(path);
        if (existing) // restricted on opening, before any write
            QCOMPARE(modeOf(), 0600);
        settings.setString(QStringLiteral("prefsCompany"), QStringLiteral("Müller/Schmidt GbR"));
        QVERIFY(settings.synchronize());
        // Checked again after the write, because a new file put in the old one's place brings its
        // own mode and would not inherit the restriction made on opening.
        QCOMPARE(modeOf(), 0600);
    }
    QCOMPARE(readBack(path).value(QStringLiteral("prefsCompany")).toString(),
             QStringLiteral("Müller/Schmidt GbR"));
}

void TestSettings::sharedStoreUsesConfigFolder()
{
    // Switched on before the shared store is first used in this test, so that the standard path
    // leads to a test folder and not to the user's real settings.
    QStandardPaths::setTestModeEnabled(true);
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/Kolvar/Kolvar.conf");
    QCOMPARE(Settings::defaultFilePath(), expected);

    Settings &shared = Settings::shared();
    QCOMPARE(shared.fileName(), expected);
    const QString other = freshPath();
    // Only the file behind the shared store changes, not the object, so code that holds a
    // reference sees the new file's keys from now on.
    Settings::resetShared(other);
    QCOMPARE(&Settings::shared(), &shared); // references stay valid across the switch
    QCOMPARE(shared.fileName(), other);
    shared.setInteger(QStringLiteral("jaImage"), 4);
    QVERIFY(shared.synchronize());
    QCOMPARE(Settings(other).integerForKey(QStringLiteral("jaImage")), 4);
    // Without a path the store goes back to the default file. The key set a moment ago belongs to
    // the other file and must not come along.
    Settings::resetShared();
    QCOMPARE(shared.fileName(), expected);
    QVERIFY(!shared.contains(QStringLiteral("jaImage")));
    QStandardPaths::setTestModeEnabled(false);
}

void TestSettings::backgroundThreadsWriteAndRead()
{
    // Background work (the start-up backup) reads and writes settings while the main thread
    // writes the file from its event loop.
    const QString path = freshPath();
    Settings settings(path);
    QList<QThread *> workers;
    // Counted atomically because all four workers may add to it; the comparison is made on the
    // main thread once they have ended.
    QAtomicInt mismatches = 0;
    for (int t = 0; t < 4; ++t) {
        workers << QThread::create([&settings, &mismatches, t] {
            for (int i = 0; i < 200; ++i) {
                // Thread and counter together make 800 different names, so no worker overwrites
                // another's key and each must read back exactly what it has just set.
                const QString key = QStringLiteral("k%1_%2").arg(t).arg(i);
                settings.setInteger(key, i);
                if (settings.integerForKey(key) != i)
                    mismatches.ref();
            }
        });
        workers.last()->start();
    }
    for (QThread *worker : workers) {
        // Waits in steps of 5 ms and turns the event loop in between. That starts file writes
        // while the workers are still changing keys; a plain wait would put them off until the
        // workers were done.
        while (!worker->wait(5))
            QCoreApplication::processEvents();
        delete worker;
    }
    QCOMPARE(mismatches.loadRelaxed(), 0);
    QVERIFY(settings.synchronize());
    const QString copy = freshPath();
    QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
    QVERIFY(QFile::copy(path, copy));
    Settings reopened(copy);
    QCOMPARE(reopened.integerForKey(QStringLiteral("k3_199")), 199);
    QCOMPARE(reopened.integerForKey(QStringLiteral("k0_0")), 0);
    // k0_0 holds 0, which an unset key would give as well, so its presence has to be checked
    // separately.
    QVERIFY(reopened.contains(QStringLiteral("k0_0")));
}

void TestSettings::mainThreadGoesOnWhileTheFileIsWritten_data()
{
    QTest::addColumn<QString>("end");
    // These texts serve both as row names and as the values the test branches on, so a changed
    // spelling here has to be repeated there.
    for (const char *end : {"event loop", "synchronize", "closed", "another store opened",
                            "shared store reopened", "shared store moved"})
        QTest::newRow(end) << QString::fromLatin1(end);
}

// The writer is held inside its write of the first changes: the main thread meanwhile sets, reads
// and removes keys and its event loop turns. However the run then goes on, the file ends with
// the keys as they were set last, a key removed meanwhile stays removed.
void TestSettings::mainThreadGoesOnWhileTheFileIsWritten()
{
    QFETCH(QString, end);
    const QString company = QStringLiteral("prefsCompany");
    const QString alert = QStringLiteral("backupAlertInt");
    const QString docPath = QStringLiteral("prefsDocPath");
    const QString setupDone = QStringLiteral("isSetupDone");
    const QString path = freshPath();
    const bool shared = end.startsWith(QLatin1String("shared"));
    // Stays null in the rows that use the shared store; the checks near the end use that to decide
    // whether the reference below may still be read.
    std::unique_ptr<Settings> own;
    if (shared) {
        QStandardPaths::setTestModeEnabled(true);
        Settings::resetShared(path);
    } else {
        own = std::make_unique<Settings>(path);
    }
    Settings &settings = shared ? Settings::shared() : *own;

    settings.setString(company, QStringLiteral("Muster GmbH"));
    settings.setInteger(alert, 1);
    settings.setString(docPath, QStringLiteral("/home/anna/Dokumente"));
    // Closed before the event loop turns, so the writer cannot get past the gate with the first
    // changes.
    SettingsWriterGate::close();
    // Declared after the store, so it is destroyed first. On an early exit the gate thus opens
    // before the store closes, which would otherwise wait for a writer that cannot go on.
    OpenGateAtEnd opened;
    QCoreApplication::processEvents(); // the changes go to the writer
    QVERIFY(SettingsWriterGate::waitUntilHeld(20000));
    // The count runs through the whole process and includes writes of earlier tests, so the checks
    // below compare with this starting value and not with zero.
    const int ended = SettingsWriterGate::writesEnded(); // none ends while the one writer waits

    // One key changed, one removed and one new, while the held write still carries the earlier
    // values: alert 1 and the document path.
    settings.setInteger(alert, 2);
    settings.remove(docPath);
    settings.setBool(setupDone, true);
    QCOMPARE(settings.integerForKey(alert), 2);
    QVERIFY(!settings.contains(docPath));
    QCOMPARE(settings.stringForKey(company), QStringLiteral("Muster GmbH"));
    bool turned = false;
    // Its slot can run only if the main event loop gets its turn, which a main thread blocked on
    // the writer would prevent.
    QTimer::singleShot(0, this, [&turned] { turned = true; });
    QTRY_VERIFY(turned); // and the changes made meanwhile are handed to the writer
    QVERIFY(!QFile::exists(path));
    QCOMPARE(SettingsWriterGate::writesEnded(), ended);

    // The first write ends, the next stops at the gate: the keys read are still the latest, not
    // those written.
    SettingsWriterGate::passOne();
    // The end of the first write is awaited before the next hold; asking for the hold alone could
    // be answered by the write that is still standing at the gate.
    QVERIFY(SettingsWriterGate::waitUntilEnded(ended + 1, 20000));
    QVERIFY(SettingsWriterGate::waitUntilHeld(20000));
    QCOMPARE(settings.integerForKey(alert), 2);
    QVERIFY(!settings.contains(docPath));
    QVERIFY(settings.boolForKey(setupDone));
    QCOMPARE(readBack(path).value(alert), QVariant(1));
    QCOMPARE(readBack(path).value(docPath), QVariant(QStringLiteral("/home/anna/Dokumente")));

    // The second write goes on, and the run ends meanwhile.
    SettingsWriterGate::open();
    if (end == QLatin1String("event loop")) {
        QVERIFY(SettingsWriterGate::waitUntilEnded(ended + 2, 20000));
    } else if (end == QLatin1String("synchronize")) {
        QVERIFY(settings.synchronize());
    } else if (end == QLatin1String("closed")) {
        // Closing must not return before the changes are on disk, since the file is compared
        // straight afterwards without waiting.
        own.reset();
    } else if (end == QLatin1String("another store opened")) {
        // Opened while the file may still hold the first state; the new store has to give the
        // latest values and not bring the removed path back.
        Settings another(path);
        QVERIFY(!another.contains(docPath));
        QCOMPARE(another.integerForKey(alert), 2);
    } else if (end == QLatin1String("shared store reopened")) {
        Settings::resetShared(path);
    } else {
        // The shared store leaves this file with changes perhaps still unwritten. They have to end
        // up in the old file, not in the new one or nowhere.
        Settings::resetShared(freshPath());
    }
    // Skipped for the closed store, whose reference is no longer valid, and for the moved one,
    // which now speaks for another file.
    if (own || end == QLatin1String("shared store reopened")) {
        QVERIFY(!settings.contains(docPath));
        QCOMPARE(settings.integerForKey(alert), 2);
    }
    const QVariantMap expected{
        {company, QStringLiteral("Muster GmbH")}, {alert, 2}, {setupDone, true}};
    // Only this row polls, because nothing in it asks the store to finish. The others have made a
    // call after which the file must be complete at once.
    if (end == QLatin1String("event loop"))
        QTRY_COMPARE(readBack(path), expected);
    else
        QCOMPARE(readBack(path), expected);
    // The writer, still asked for by the last changes, writes nothing older over them: once a
    // file handed to it later is written, it is done with this one.
    Settings later(freshPath());
    // Uses the one writer as a marker: it takes files in turn, so when this later file exists,
    // leftover work on the first is over and the last comparison is final.
    later.setBool(setupDone, true);
    QTRY_VERIFY(QFile::exists(later.fileName()));
    QCOMPARE(readBack(path), expected);
    if (shared)
        QStandardPaths::setTestModeEnabled(false);
}

void TestSettings::failedWriteIsTriedAgain_data()
{
    QTest::addColumn<bool>("folderIsAFile");
    QTest::addColumn<bool>("background");
    // Two kinds of obstacle times two ways of writing give four rows.
    for (bool background : {false, true}) {
        const char *how = background ? "background" : "synchronize";
        QTest::addRow("folder is a file, %s", how) << true << background;
        QTest::addRow("file name is a folder, %s", how) << false << background;
    }
}

// The file cannot be written where it belongs: what stands there stays as it is, the changes
// stay readable and reach the file once the path works again, with what was changed since.
void TestSettings::failedWriteIsTriedAgain()
{
    QFETCH(bool, folderIsAFile);
    QFETCH(bool, background);
    const QString company = QStringLiteral("prefsCompany");
    const QString docPath = QStringLiteral("prefsDocPath");
    const QString path = freshPath();
    const QString folder = QFileInfo(path).path();
    // Either a file stands where the folder should be, so the folder cannot be made, or a folder
    // stands where the file should be, so the new file cannot take its name.
    const QString blocker = folderIsAFile ? folder : path;
    const QString blockerContent = blocker + QStringLiteral("/notiz.txt");
    if (folderIsAFile) {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kein Ordner");
    } else {
        QVERIFY(QDir().mkpath(path));
        QFile file(blockerContent);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("im Weg");
    }
    // Compares the content and also the kind of what is in the way, since a store that cleared the
    // path for itself would destroy something of the user's.
    const auto blockerUnchanged = [&] {
        QFile file(folderIsAFile ? folder : blockerContent);
        return file.open(QIODevice::ReadOnly) &&
               file.readAll() == (folderIsAFile ? "kein Ordner" : "im Weg") &&
               QFileInfo(path).isDir() == !folderIsAFile;
    };

    Settings settings(path);
    settings.setString(company, QStringLiteral("Muster GmbH"));
    settings.setString(docPath, QStringLiteral("/home/anna/Dokumente"));
    settings.setInteger(QStringLiteral("backupCount"), 3);
    if (background) {
        // Changed again while the failing write is under way: the newer values win.
        SettingsWriterGate::close();
        OpenGateAtEnd opened;
        QCoreApplication::processEvents();
        QVERIFY(SettingsWriterGate::waitUntilHeld(20000));
        const int ended = SettingsWriterGate::writesEnded();
        settings.setString(company, QStringLiteral("Neu GmbH"));
        settings.remove(docPath);
        SettingsWriterGate::open();
        // A failed write counts as ended too, so this returns although no file came into being.
        QVERIFY(SettingsWriterGate::waitUntilEnded(ended + 1, 20000));
    } else {
        // Fails twice, the second time with newer changes on top, so neither a first nor a
        // repeated failure may lose anything.
        QVERIFY(!settings.synchronize());
        settings.setString(company, QStringLiteral("Neu GmbH"));
        settings.remove(docPath);
        QVERIFY(!settings.synchronize());
    }
    QVERIFY(blockerUnchanged());
    QCOMPARE(settings.stringForKey(company), QStringLiteral("Neu GmbH"));
    QVERIFY(!settings.contains(docPath));
    QCOMPARE(settings.integerForKey(QStringLiteral("backupCount")), 3);

    if (folderIsAFile)
        QVERIFY(QFile::remove(folder));
    else
        QVERIFY(QDir(path).removeRecursively());
    // backupCount was set once, before the failure, and not touched again; its presence shows that
    // the failed changes are written with the new ones and not just the latest.
    const QVariantMap expected{{company, QStringLiteral("Neu GmbH")},
                               {QStringLiteral("backupCount"), 3},
                               {QStringLiteral("isSetupDone"), true}};
    // A further change after the path is free again. In the background rows no call asks for the
    // write, and the event loop turned by QTRY_COMPARE has to bring it about.
    settings.setBool(QStringLiteral("isSetupDone"), true);
    if (background)
        QTRY_COMPARE(readBack(path), expected);
    else
        QVERIFY(settings.synchronize());
    QCOMPARE(readBack(path), expected);
}

void TestSettings::otherProgramsKeysSurvive_data()
{
    QTest::addColumn<bool>("background");
    QTest::newRow("synchronize") << false;
    QTest::newRow("background") << true;
}

// Another program (an older version, a person with an editor) writes the file while the store is
// open: its keys survive the next write and become visible, under the changes made here.
void TestSettings::otherProgramsKeysSurvive()
{
    QFETCH(bool, background);
    const QString path = freshPath();
    const QString alert = QStringLiteral("backupAlertInt");
    Settings settings(path);
    settings.setString(QStringLiteral("prefsCompany"), QStringLiteral("Muster GmbH"));
    settings.setString(QStringLiteral("prefsDocPath"), QStringLiteral("/home/anna/Dokumente"));
    settings.setInteger(alert, 1);
    QVERIFY(settings.synchronize());

    {
        // QSaveFile writes a new file and renames it over the old one, as many editors do, so the
        // store cannot count on the file it once read still being the one at this path.
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Against the stored state this changes the alert from 1 to 7, drops the document path and
        // adds two keys.
        file.write(R"({"prefsCompany": "Muster GmbH", "backupAlertInt": {"int": 7},)"
                   R"( "prefs1Rate": {"double": 19}, "prefsDefaultDATEVKey1": "3"})");
        QVERIFY(file.commit());
    }
    // Changed on both sides: the file says 7, this store 2. The change made here wins, as the
    // store lays its own changes over what it finds in the file.
    settings.setInteger(alert, 2);
    settings.setBool(QStringLiteral("isSetupDone"), true);
    QVERIFY(!settings.contains(QStringLiteral("prefs1Rate"))); // keys are read from memory
    // Waiting for the foreign key in memory is enough only if it appears there no earlier than the
    // write is done, because the file is compared right after.
    if (background)
        QTRY_VERIFY(settings.contains(QStringLiteral("prefs1Rate")));
    else
        QVERIFY(settings.synchronize());

    const QVariantMap expected{{QStringLiteral("prefsCompany"), QStringLiteral("Muster GmbH")},
                               {alert, 2},
                               {QStringLiteral("isSetupDone"), true},
                               {QStringLiteral("prefs1Rate"), 19.0},
                               {QStringLiteral("prefsDefaultDATEVKey1"), QStringLiteral("3")}};
    QCOMPARE(readBack(path), expected);
    // Memory has to match the file after the merge, or readers would see the other program's keys
    // only after a restart.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(settings.valueForKey(it.key()), it.value());
    // Removed by the other program, untouched here: gone.
    QVERIFY(!settings.contains(QStringLiteral("prefsDocPath")));
}

// A user's file as earlier versions wrote it: opening, reading and closing the store, and
// writing a key with the value it has, leave it byte for byte.
void TestSettings::untouchedFileKeepsItsBytes()
{
    const QString path = freshPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    // Text, bool and list stand plain, the other kinds as an object whose single tag names the
    // kind.
    const QByteArray before = R"({
    "AppleLanguages": [
        "de"
    ],
    "backupAlertInt": {
        "int": 5
    },
    "customSplitValue": {
        "float": 0.5
    },
    "isSetupDone": true,
    "prefs1Rate": {
        "double": 19
    },
    "prefsCompany": "Müller & Söhne „Bau“",
    "rememberDate": {
        "date": "2024-03-01T08:30:15.250Z"
    }
}
)";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    const auto bytes = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        Settings settings(path);
        QCOMPARE(settings.floatForKey(QStringLiteral("customSplitValue")), 0.5f);
        QCOMPARE(settings.valueForKey(QStringLiteral("AppleLanguages")),
                 QVariant(QVariantList{QStringLiteral("de")}));
        // With nothing changed, synchronize() still reports success, and the comparison of bytes
        // shows that it left the content alone.
        QVERIFY(settings.synchronize());
    }
    QCOMPARE(bytes(), before);
    {
        Settings settings(path);
        // The same value in the same kind, an int 5, is accepted but is no change that would call
        // for a different file.
        QVERIFY(settings.setValue(QStringLiteral("backupAlertInt"), 5));
        QVERIFY(settings.synchronize());
    }
    QCOMPARE(bytes(), before);
}

void TestSettings::reopenedStoreReadsTheFile_data()
{
    QTest::addColumn<bool>("shared");
    QTest::newRow("another store") << false;
    QTest::newRow("shared store reset") << true;
}

// A store opened over a file that a store of this process is over already reads the file as it
// is now: a key written and then taken out of the file (the file removed) does not come back.
void TestSettings::reopenedStoreReadsTheFile()
{
    QFETCH(bool, shared);
    const QString path = freshPath();
    const QString webAddress = QStringLiteral("webBaseURL");
    std::unique_ptr<Settings> own;
    if (shared) {
        QStandardPaths::setTestModeEnabled(true);
        Settings::resetShared(path);
    } else {
        own = std::make_unique<Settings>(path);
    }
    Settings &first = shared ? Settings::shared() : *own;
    first.setString(webAddress, QStringLiteral("http://127.0.0.1:8080"));
    QVERIFY(first.synchronize());
    // Removes the file behind the open store's back, after synchronize() has left no change
    // waiting. What the store still holds in memory is now out of date.
    QVERIFY(QFile::remove(path));

    std::unique_ptr<Settings> second;
    if (shared)
        Settings::resetShared(path);
    else
        second = std::make_unique<Settings>(path);
    Settings &reopened = shared ? Settings::shared() : *second;
    QVERIFY(!reopened.contains(webAddress));
    // The first store shares its values with the one just opened, so the fresh reading takes the
    // key away from it as well.
    QVERIFY(!first.contains(webAddress));
    reopened.setBool(QStringLiteral("isSetupDone"), true);
    // Closing writes what is left. Both stores are closed before the file is read, which shows
    // that the older one does not put its former key back; the references to them are not used
    // after this.
    second.reset();
    own.reset();
    // The shared store is not closed within the test, so it has to be told to write.
    if (shared)
        QVERIFY(Settings::shared().synchronize());
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    QCOMPARE(readBack(path), (QVariantMap{{QStringLiteral("isSetupDone"), true}}));
    if (shared)
        QStandardPaths::setTestModeEnabled(false);
}

// Creates a QCoreApplication without a display; the tests need its event loop for deferred writes
// and timers.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
