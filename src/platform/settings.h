#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <atomic>
#include <memory>

class SettingsFile;

// The user's settings store ("~/.config/Kolvar/Kolvar.conf"), with the rules the program relies
// on: nothing is registered beforehand, so an unset key reads as false, 0 or nothing; a value
// reads back with the kind it was written with (bool, int, 64-bit integer, float, double, text,
// date, list, dictionary, bytes); the number and text readers convert between each other the
// way user defaults do ("12" read as a number is 12, 12 read as text is "12"). A written value is
// seen at once by every reader, also through another store over the same file; reading and
// writing a key never waits for the disk. After changes the file is written on the next pass of
// the event loop by a thread of its own, at once by synchronize() and when the store closes:
// atomically (temporary file, flushed to the disk, renamed), merged with what another program
// wrote into it meanwhile. A key whose stored value cannot be read costs that key alone.
class Settings : public QObject
{
    Q_OBJECT

public:
    // A store kept in `filePath`.
    explicit Settings(const QString &filePath, QObject *parent = nullptr);
    // Writes what is pending while the application object exists; after it has gone (the shared
    // store ends after main) nothing: the program synchronises before it returns.
    ~Settings() override;

    // The program's store, created on first use at defaultFilePath().
    static Settings &shared();
    // Points the program's store at another file (tests), or back at the default file when
    // `filePath` is empty. The previous store is written out and closed.
    static void resetShared(const QString &filePath = QString());
    // The configuration folder's "Kolvar/Kolvar.conf" (XDG_CONFIG_HOME, QStandardPaths' test mode).
    static QString defaultFilePath();

    QString fileName() const;

    bool contains(const QString &key) const;
    // The stored value as written; invalid when the key is unset.
    QVariant valueForKey(const QString &key) const;

    // A number or bool as truth; a text true when it starts (after blanks, a sign and zeros) with
    // Y, y, T, t or a digit 1-9; anything else false.
    bool boolForKey(const QString &key) const;
    // A number (fractions cut off); a text by its leading integer; anything else 0.
    qint64 integerForKey(const QString &key) const;
    // A number; a text by its leading decimal number ("1.5"); anything else 0.
    double doubleForKey(const QString &key) const;
    float floatForKey(const QString &key) const;
    // A text as it is; a number as its decimal text; anything else (and unset) a null string.
    QString stringForKey(const QString &key) const;
    // A list, or an empty one.
    QVariantList arrayForKey(const QString &key) const;
    // Bytes, or null bytes.
    QByteArray dataForKey(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    void setFloat(const QString &key, float value);
    void setDouble(const QString &key, double value);
    // A null string is stored as the empty text: the key is then set.
    void setString(const QString &key, const QString &value);
    // Stores any kind the store keeps; an invalid value removes the key. Other kinds (a point, a
    // colour, ...) are refused with false and change nothing.
    bool setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // Writes pending changes to the file now (after a background write under way) and reads what
    // another program wrote into it; false when that failed: the file on disk is then the one
    // written last, never a partial one, and the changes stay pending for the next write.
    bool synchronize();

    // Whether `value` is of a kind the store keeps (lists and dictionaries: every element too).
    static bool isStorable(const QVariant &value);

Q_SIGNALS:
    // A key was written or removed through this store.
    void changed(const QString &key);

protected:
    bool event(QEvent *event) override;

private:
    void open(const QString &filePath);
    std::shared_ptr<SettingsFile> file() const;
    void store(const QString &key, const QVariant &value);
    // A write of the changes on the next pass of this object's event loop.
    void requestWrite();

    // Settings are read and written from background work too (the start-up backup); the lock
    // guards which file this store is over, the file's own lock its keys.
    mutable QMutex m_mutex;
    std::shared_ptr<SettingsFile> m_file;
    std::atomic<bool> m_writeRequested = false;
};
