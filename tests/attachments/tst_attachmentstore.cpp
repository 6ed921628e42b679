/*
 * Tests how attachment names are formed, how files, folders and raw data enter the documents
 * folder and leave it again, and which paths count as lying inside it. AttachmentName makes a name
 * from receipt, source and second; AttachmentStore joins it to the folder from the settings and
 * numbers it when it is taken; AttachmentPath judges a path against the documents folders chosen
 * so far. Each test and each data row starts with a new temporary folder, its own settings and a
 * fixed clock. Failing copies are judged by the folder's listing before and after as well as by
 * the error text.
 */
#include "app/storagepaths.h"
#include "attachments/attachmentpath.h"
#include "attachments/attachmentstore.h"
#include "platform/localization.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serves both as the set clock's time and as the second passed explicitly, so either way names
// contain "1436000000".
constexpr qint64 testSecond = 1436000000;

// The file is closed on return, so its content is there for the code under test to read.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A file that is missing or cannot be opened reads as empty, so comparing with non-empty content
// also proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every name in a folder, hidden ones too, so a left-over temporary shows.
QStringList listing(const QString &folder)
{
    // The System filter adds pipes and broken links, which QDir otherwise leaves out; sorting by
    // name lets the result be compared with a literal list.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Lets the process write files of at most `bytes` while it lives: a full disk that even root
// cannot write past.
class FileSizeLimit
{
public:
    // Lowers the soft limit and leaves the hard one as it was, so the destructor may raise it
    // again without special rights. The limit applies to the size of a single file, not to the
    // total written.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default this signal ends the process; ignored, the write beyond the limit fails with
        // an error that the store has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit limit = m_old;
        limit.rlim_cur = bytes;
        // Stays false when the limit could not be set; the destructor then has nothing to restore,
        // and the test can tell that its condition is not met.
        m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_active)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
    }
    bool active() const { return m_active; }

private:
    struct rlimit m_old
    {
    };
    bool m_active = false;
};

} // namespace

class TestAttachmentStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void names_data();
    void names();
    void longNamesAreCutToWholeCharacters();
    void namesReadTheSetClock();
    void folderCheck_data();
    void folderCheck();
    void copyKeepsContentAndTimes();
    void takenNamesAreNumberedNeverReplaced();
    void failedCopyLeavesFolderUntouched_data();
    void failedCopyLeavesFolderUntouched();
    void folderIsCopiedWithoutFollowingLinks();
    void unreadableNameIsCopied();
    void writtenDataIsNumberedToo();
    void removeCopyStaysInTheFolder_data();
    void removeCopyStaysInTheFolder();
    void everyChosenFolderIsTheUsers_data();
    void everyChosenFolderIsTheUsers();

private:
    // Held by pointer so that init() can make a new folder for each test and data row and
    // cleanup() can delete it with all it holds.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A private settings object in the temporary folder, handed to the stores by reference; the
    // shared settings are not used here.
    std::unique_ptr<Settings> m_settings;
    QString m_documents;
    QString m_sources;
};

// Runs before each data row too, so rows may change permissions, settings and files without
// touching the next one.
void TestAttachmentStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_settings = std::make_unique<Settings>(m_dir->filePath(QStringLiteral("test.conf")));
    m_documents = m_dir->filePath(QStringLiteral("Dokumente"));
    m_sources = m_dir->filePath(QStringLiteral("Quellen"));
    QVERIFY(QDir().mkpath(m_documents));
    QVERIFY(QDir().mkpath(m_sources));
    m_settings->setString(StoragePaths::docPathKey, m_documents);
    AttachmentName::setClock([] { return testSecond; });
}

void TestAttachmentStore::cleanup()
{
    AttachmentName::setClock({});
    // The table is global, and folderCheck() fills it with other words.
    Localization::resetTable();
    // Some rows take the write permission away. It has to be back before the temporary folder is
    // deleted, since files in a read-only folder cannot be removed.
    QFile::setPermissions(m_documents,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Released while its file's folder still exists.
    m_settings.reset();
    m_dir.reset();
}

// The list form ignores the argument and the invoice form ignores the source, so those columns
// stay empty there. Number 1 stands for the plain name, higher numbers are appended.
void TestAttachmentStore::names_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("argument"); // receipt number or invoice number
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");

    const QString pdf = QStringLiteral("/home/u/Rechnung.pdf");
    QTest::newRow("receipt") << "entry"
                             << "RE/2015/07" << pdf << 1 << "RE201507_Rechnung_1436000000.pdf";
    QTest::newRow("no receipt") << "entry"
                                << "" << pdf << 1 << "Rechnung_1436000000.pdf";
    // The slashes vanish, but a receipt was given, so its separator stays: "///" leaves "_" before
    // "Rechnung". An empty receipt brings no separator.
    QTest::newRow("slashes only") << "entry"
                                  << "///" << pdf << 1 << "_Rechnung_1436000000.pdf";
    // "../x" first loses its slash and becomes "..x"; then the leading dot turns into "_", giving
    // "_.x", so the copy is not a hidden file.
    QTest::newRow("leading dot") << "entry"
                                 << "../x" << pdf << 1 << "_.x_Rechnung_1436000000.pdf";
    QTest::newRow("blanks stay") << "entry"
                                 << "R 1"
                                 << "/a/Rechnung Mai.pdf" << 1 << "R 1_Rechnung Mai_1436000000.pdf";
    // Only the last dot parts base and extension: "archiv.tar" and "gz".
    QTest::newRow("last dot") << "entry"
                              << ""
                              << "/a/archiv.tar.gz" << 1 << "archiv.tar_1436000000.gz";
    QTest::newRow("no extension") << "entry"
                                  << ""
                                  << "/a/Belege" << 1 << "Belege_1436000000";
    // With a slash at the end the name is still the last folder's, not an empty one.
    QTest::newRow("folder path") << "entry"
                                 << ""
                                 << "/a/Belege/" << 1 << "Belege_1436000000";
    QTest::newRow("no extension numbered") << "entry"
                                           << ""
                                           << "/a/Belege" << 2 << "Belege_1436000000_2";
    // A dot with nothing after it is no extension and is dropped; the list row below does the same
    // with two dots.
    QTest::newRow("trailing dot") << "entry"
                                  << ""
                                  << "/a/Belege." << 1 << "Belege_1436000000";
    QTest::newRow("list trailing dots") << "list"
                                        << ""
                                        << "/a/Belege.." << 1 << "1436000000_Belege";
    // Line breaks become "_", whereas slashes are removed: "RE\n7\r8" gives "RE_7_8".
    QTest::newRow("line break in receipt") << "entry" << "RE\n7\r8" << pdf << 1
                                           << "RE_7_8_Rechnung_1436000000.pdf";
    QTest::newRow("tab and line separator") << "entry" << QStringLiteral("A\tB\u2028C") << pdf
                                            << 1 << "A_B_C_Rechnung_1436000000.pdf";
    // The replacement character becomes "_", and the separator before the second follows it, hence
    // the two underscores in a row.
    QTest::newRow("unreadable bytes") << "entry"
                                      << "" << QStringLiteral("/a/Rechnung\uFFFD.pdf") << 1
                                      << "Rechnung__1436000000.pdf";
    QTest::newRow("list unreadable bytes") << "list"
                                           << "" << QStringLiteral("/a/\uFFFDx\ny.pdf") << 1
                                           << "1436000000__x_y.pdf";
    // The base before the only dot is empty and "profile" counts as the extension, so the stored
    // name begins with "_" and is visible.
    QTest::newRow("hidden source") << "entry"
                                   << ""
                                   << "/a/.profile" << 1 << "_1436000000.profile";
    // NUL is dropped, not replaced, since it would end the name in calls that take C strings.
    QTest::newRow("NUL in receipt") << "entry" << QStringLiteral("A") + QChar(0) + "B" << pdf << 1
                                    << "AB_Rechnung_1436000000.pdf";
    // The number goes between the second and the extension, so the file type is still recognised.
    QTest::newRow("entry numbered") << "entry"
                                    << "" << pdf << 2 << "Rechnung_1436000000_2.pdf";
    QTest::newRow("list") << "list"
                          << "" << pdf << 1 << "1436000000_Rechnung.pdf";
    QTest::newRow("list numbered") << "list"
                                   << "" << pdf << 3 << "1436000000_Rechnung_3.pdf";
    QTest::newRow("list no dot numbered") << "list"
                                          << ""
                                          << "/a/Belege" << 2 << "1436000000_Belege_2";
    // An invoice has no source file; its name gets the extension "pdf" by itself.
    QTest::newRow("invoice") << "invoice"
                             << "RE-10"
                             << "" << 1 << "RE-10_1436000000.pdf";
    QTest::newRow("invoice slash") << "invoice"
                                   << "RE/10"
                                   << "" << 1 << "RE10_1436000000.pdf";
    QTest::newRow("invoice dot") << "invoice"
                                 << ".RE"
                                 << "" << 1 << "_RE_1436000000.pdf";
}

// Any form other than "list" and "invoice" is taken as an entry. The second is passed in, so these
// rows do not depend on the set clock.
void TestAttachmentStore::names()
{
    QFETCH(QString, form);
    QFETCH(QString, argument);
    QFETCH(QString, source);
    QFETCH(int, number);
    QFETCH(QString, expected);

    const AttachmentName name =
        form == QLatin1String("list")      ? AttachmentName::forList(source, testSecond)
        : form == QLatin1String("invoice") ? AttachmentName::forInvoice(argument, testSecond)
                                           : AttachmentName::forEntry(argument, source, testSecond);
    QCOMPARE(name.fileName(number), expected);
}

void TestAttachmentStore::longNamesAreCutToWholeCharacters()
{
    // "ä" takes two bytes in UTF-8, so 300 of them make 600 bytes, far beyond what a file name may
    // hold.
    const QString umlauts(300, QChar(0x00E4));
    // A base letter with a combining accent is one character: a cut never separates them.
    QString combined;
    // Each pair is one byte for the letter and two for the accent; 200 pairs make 600 bytes.
    for (int i = 0; i < 200; ++i)
        combined += QStringLiteral("e\u0301");
    const QList<AttachmentName> names = {
        AttachmentName::forEntry(umlauts, QStringLiteral("/a/") + umlauts + QStringLiteral(".pdf")),
        AttachmentName::forEntry(QString(),
                                 QStringLiteral("/a/") + combined + QStringLiteral(".pdf")),
        AttachmentName::forList(QStringLiteral("/a/") + umlauts + QStringLiteral(".pdf")),
        AttachmentName::forInvoice(umlauts),
    };
    for (const AttachmentName &name : names) {
        // The number must fit into the limit too: "_9999" takes five more bytes than the plain
        // name, so the cut has to depend on it.
        for (int number : {1, 2, 9999}) {
            const QString text = name.fileName(number);
            // Linux file systems limit a name to 255 bytes, not characters, hence the size of the
            // UTF-8 form.
            QVERIFY2(text.toUtf8().size() <= 255, qPrintable(text));
            QVERIFY2(text.toUtf8().size() >= 240, qPrintable(text)); // cut, not emptied
            QCOMPARE(QString::fromUtf8(text.toUtf8()), text);        // no broken character
            QVERIFY(!text.endsWith(QLatin1Char('e')));               // no lone base letter
            QVERIFY(text.contains(QLatin1String("1436000000")));
        }
    }
    // The receipt and the base share the cut; extension and seconds stay whole.
    const QString both = names.first().fileName();
    QVERIFY(both.endsWith(QLatin1String("_1436000000.pdf")));
    // The first underscore ends the receipt, so more than 50 of its characters have survived next
    // to an equally long base.
    QVERIFY(both.indexOf(QLatin1Char('_')) > 50);
}

void TestAttachmentStore::namesReadTheSetClock()
{
    QCOMPARE(AttachmentName::forList(QStringLiteral("/a/b.pdf")).fileName(),
             QStringLiteral("1436000000_b.pdf"));
    AttachmentName::setClock({});
    const qint64 now = AttachmentName::currentSeconds();
    // The second may turn between the two readings, so a difference of one is allowed.
    QVERIFY(qAbs(now - QDateTime::currentSecsSinceEpoch()) <= 1);
}

// The rows name a state instead of a path, because this function runs before init() has made the
// temporary folder.
void TestAttachmentStore::folderCheck_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("invoices");
    QTest::addColumn<bool>("usable");

    QTest::newRow("folder") << "folder" << false << true;
    QTest::newRow("unset") << "unset" << false << false;
    QTest::newRow("empty") << "empty" << false << false;
    QTest::newRow("missing") << "missing" << false << false;
    // The path exists here but is no folder, so mere existence is not enough.
    QTest::newRow("a file") << "file" << false << false;
    QTest::newRow("read-only") << "readonly" << false << false;
    QTest::newRow("missing, invoices") << "missing" << true << false;
}

void TestAttachmentStore::folderCheck()
{
    QFETCH(QString, setup);
    QFETCH(bool, invoices);
    QFETCH(bool, usable);

    // A setting that was never made and one that is empty are separate rows, and both must be
    // refused.
    if (setup == QLatin1String("unset")) {
        m_settings->remove(StoragePaths::docPathKey);
    } else if (setup == QLatin1String("empty")) {
        m_settings->setString(StoragePaths::docPathKey, QString());
    } else if (setup == QLatin1String("missing")) {
        m_settings->setString(StoragePaths::docPathKey, m_dir->filePath(QStringLiteral("weg")));
    } else if (setup == QLatin1String("file")) {
        const QString file = m_dir->filePath(QStringLiteral("datei"));
        QVERIFY(writeFile(file, "x"));
        m_settings->setString(StoragePaths::docPathKey, file);
    } else if (setup == QLatin1String("readonly")) {
        // For root the permission bits do not count: the folder would be writable and the row
        // would fail for no reason.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QVERIFY(QFile::setPermissions(m_documents, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    // The three texts are shown as written, whatever the localisation table says.
    Localization::setTable({{QStringLiteral("Achtung!"), QStringLiteral("Vorsicht")},
                            {QStringLiteral("OK"), QStringLiteral("Gut")}});

    ScriptedAlerts alerts;
    const AttachmentStore store(*m_settings);
    QCOMPARE(store.checkFolder(invoices ? AttachmentStore::FolderUse::InvoicePdfs
                                        : AttachmentStore::FolderUse::Attachments),
             usable);
    // A usable folder is accepted silently; every other row must bring exactly one alert.
    if (usable) {
        QCOMPARE(alerts.count(), 0);
        return;
    }
    QCOMPARE(alerts.count(), 1);
    QCOMPARE(alerts.last().title, QStringLiteral("Achtung!"));
    QString text =
        QStringLiteral("Der in den Einstellungen angegebene Ordner für Dateien ist nicht "
                       "vorhanden oder beschreibbar.");
    // The invoice use adds a sentence to the same text and changes neither title nor button.
    if (invoices)
        text += QStringLiteral(" Somit können keine PDFs der Rechnungen angehängt werden.");
    QCOMPARE(alerts.last().text, text);
    QCOMPARE(alerts.last().buttons, QStringList{QStringLiteral("OK")});
}

void TestAttachmentStore::copyKeepsContentAndTimes()
{
    const QString source = m_sources + QStringLiteral("/Rechnung.pdf");
    // The odd 17 bytes leave a last piece that is shorter than any round buffer size, so a copy
    // that loses its tail is noticed.
    QByteArray content(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // i * 7 alone would repeat every 256 bytes; the added i / 251 shifts the pattern, so byte 0 is
    // 0 and byte 256 is 1. Blocks that are swapped or copied twice therefore show.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 + i / 251);
    QVERIFY(writeFile(source, content));
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1400000000);
    {
        // QFile sets times on an open file, and this comes after the content is written, as
        // writing would renew the time.
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // The folder as stored, trailing slash included, begins the stored path.
    m_settings->setString(StoragePaths::docPathKey, m_documents + QLatin1Char('/'));

    const AttachmentStore store(*m_settings);
    const Result<QString> stored =
        store.copy(source, AttachmentName::forEntry(QStringLiteral("RE/1"), source));
    QVERIFY2(stored.ok(), qPrintable(stored.error));
    // The path is the setting, a slash and the name joined as they are, so a setting that ends in
    // a slash gives two. The stored path is not tidied.
    QCOMPARE(stored.value, m_documents + QStringLiteral("//RE1_Rechnung_1436000000.pdf"));
    QCOMPARE(readFile(stored.value), content);
    QCOMPARE(QFileInfo(stored.value).lastModified(), modified);
    QCOMPARE(readFile(source), content);
    // The complete listing, hidden names included, shows that no temporary file stayed behind.
    QCOMPARE(listing(m_documents), QStringList{QStringLiteral("RE1_Rechnung_1436000000.pdf")});
}

void TestAttachmentStore::takenNamesAreNumberedNeverReplaced()
{
    const QString source = m_sources + QStringLiteral("/Rechnung.pdf");
    QVERIFY(writeFile(source, "neu"));
    // A file already there under the name (another entry's copy in the same second).
    QVERIFY(writeFile(m_documents + QStringLiteral("/Rechnung_1436000000.pdf"), "alt"));

    const AttachmentStore store(*m_settings);
    const AttachmentName name = AttachmentName::forEntry(QString(), source);
    // The same name object is used twice: the store looks for a free number at each copy. The
    // plain name counts as 1 and is taken, so the copies get 2 and 3.
    const Result<QString> second = store.copy(source, name);
    const Result<QString> third = store.copy(source, name);
    QVERIFY(second.ok() && third.ok());
    QCOMPARE(QFileInfo(second.value).fileName(), QStringLiteral("Rechnung_1436000000_2.pdf"));
    QCOMPARE(QFileInfo(third.value).fileName(), QStringLiteral("Rechnung_1436000000_3.pdf"));
    // The older file still has its own content, so nothing was written over it.
    QCOMPARE(readFile(m_documents + QStringLiteral("/Rechnung_1436000000.pdf")), QByteArray("alt"));
    QCOMPARE(readFile(third.value), QByteArray("neu"));
    QCOMPARE(listing(m_documents).size(), 3);
}

void TestAttachmentStore::failedCopyLeavesFolderUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("vanished source") << "missing";
    QTest::newRow("pipe") << "fifo";
    QTest::newRow("device") << "device";
    QTest::newRow("unreadable") << "unreadable";
    QTest::newRow("folder not writable") << "readonly";
    QTest::newRow("unreadable file inside a folder") << "unreadableInside";
    QTest::newRow("disk full") << "full";
    QTest::newRow("disk full inside a folder") << "fullInside";
    // A folder that holds the documents folder would copy its own copy until the disk or the
    // descriptors run out.
    QTest::newRow("the documents folder") << "documents";
    QTest::newRow("its parent") << "parent";
    QTest::newRow("a link to its parent") << "parentLink";
}

void TestAttachmentStore::failedCopyLeavesFolderUntouched()
{
    QFETCH(QString, kind);
    // With a file already present, the comparison also shows that clearing up after a failure
    // leaves older copies alone.
    QVERIFY(writeFile(m_documents + QStringLiteral("/vorher.pdf"), "x"));
    QString source = m_sources + QStringLiteral("/Rechnung.pdf");
    const bool needsUser = kind == QLatin1String("unreadable") ||
                           kind == QLatin1String("readonly") ||
                           kind == QLatin1String("unreadableInside");
    if (needsUser && ::geteuid() == 0)
        QSKIP("root reads and writes past permissions");

    if (kind == QLatin1String("fifo")) {
        // A pipe nobody writes to would block a plain open for reading, so the copy has to
        // recognise it beforehand or open it without waiting.
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        // This device delivers bytes without end; a copy that reads to the end of the file would
        // never finish.
        source = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("unreadable")) {
        QVERIFY(writeFile(source, "geheim"));
        QVERIFY(QFile::setPermissions(source, QFileDevice::WriteOwner));
    } else if (kind == QLatin1String("readonly")) {
        QVERIFY(writeFile(source, "x"));
        QVERIFY(QFile::setPermissions(m_documents, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else if (kind == QLatin1String("unreadableInside")) {
        // The copy fails at a file one level down, after the folder and perhaps "a.pdf" have been
        // made. All of that has to go again.
        source = m_sources + QStringLiteral("/Belege");
        QVERIFY(QDir().mkpath(source + QStringLiteral("/innen")));
        QVERIFY(writeFile(source + QStringLiteral("/a.pdf"), "a"));
        QVERIFY(writeFile(source + QStringLiteral("/innen/b.pdf"), "b"));
        QVERIFY(QFile::setPermissions(source + QStringLiteral("/innen/b.pdf"),
                                      QFileDevice::WriteOwner));
    } else if (kind == QLatin1String("full")) {
        // 256 KiB against the limit of 64 KiB set below, so the copy begins and then breaks off in
        // the middle.
        QVERIFY(writeFile(source, QByteArray(256 * 1024, 'x')));
    } else if (kind == QLatin1String("documents")) {
        source = m_documents;
    } else if (kind == QLatin1String("parent")) {
        // The temporary folder holds both "Dokumente" and "Quellen", so the target lies inside the
        // source.
        source = m_dir->path();
    } else if (kind == QLatin1String("parentLink")) {
        source = m_sources + QStringLiteral("/Oben");
        // The link itself lies in "Quellen", and its path as text has nothing to do with the
        // documents folder. The store must resolve it to see that it contains the target.
        QVERIFY(QFile::link(m_dir->path(), source));
    } else if (kind == QLatin1String("fullInside")) {
        source = m_sources + QStringLiteral("/Belege");
        QVERIFY(QDir().mkpath(source + QStringLiteral("/innen")));
        QVERIFY(writeFile(source + QStringLiteral("/a.pdf"), "a"));
        // "a.pdf" fits under the limit and "innen/b.pdf" does not, so the failure meets a folder
        // that is partly copied.
        QVERIFY(writeFile(source + QStringLiteral("/innen/b.pdf"), QByteArray(256 * 1024, 'x')));
    }
    // Taken after the row's preparations, so it holds exactly what must be there again after the
    // failure.
    const QStringList before = listing(m_documents);
    // Optional, so that the limit starts only now: the 256 KiB sources above could not be written
    // under it. It then lasts to the end of the test and covers both copies.
    std::optional<FileSizeLimit> full;
    if (kind.startsWith(QLatin1String("full"))) {
        full.emplace(64 * 1024);
        QVERIFY(full->active());
    }

    const AttachmentStore store(*m_settings);
    QElapsedTimer timer;
    timer.start();
    const Result<QString> stored = store.copy(source, AttachmentName::forEntry(QString(), source));
    QVERIFY(timer.elapsed() < 5000); // a pipe without a writer must not hold the copy
    QVERIFY(!stored.ok());
    // The sentence, then why: never English, never empty.
    const QString sentence = QStringLiteral("Die Datei „%1“ konnte nicht in den Ordner für "
                                            "Dateien kopiert werden.\n\n")
                                 .arg(QFileInfo(source).fileName());
    QVERIFY2(stored.error.startsWith(sentence), qPrintable(stored.error));
    // More than ten further characters mean that a reason really follows the sentence.
    QVERIFY2(stored.error.size() > sentence.size() + 10, qPrintable(stored.error));
    QCOMPARE(listing(m_documents), before);

    ScriptedAlerts alerts;
    // The same failure by the second way: instead of returning the error, this shows it in an
    // alert and answers with an empty path.
    QVERIFY(store.copyOrAlert(source, AttachmentName::forEntry(QString(), source)).isEmpty());
    QCOMPARE(alerts.count(), 1);
    QCOMPARE(alerts.last().title, QStringLiteral("Fehler!"));
    QCOMPARE(alerts.last().text, stored.error);
    QCOMPARE(listing(m_documents), before);
}

void TestAttachmentStore::folderIsCopiedWithoutFollowingLinks()
{
    const QString outside = m_dir->filePath(QStringLiteral("aussen.txt"));
    QVERIFY(writeFile(outside, "aussen"));
    const QString source = m_sources + QStringLiteral("/Belege");
    QVERIFY(QDir().mkpath(source + QStringLiteral("/2015/Juli")));
    QVERIFY(writeFile(source + QStringLiteral("/a.pdf"), "a"));
    QVERIFY(writeFile(source + QStringLiteral("/2015/Juli/b.pdf"), "b"));
    QVERIFY(QFile::link(outside, source + QStringLiteral("/verweis.txt")));
    // This link leads above the source folder; following it would copy the temporary folder, with
    // the source in it, over and over.
    QVERIFY(QFile::link(m_dir->path(), source + QStringLiteral("/2015/oben")));
    // From "2015/Juli" this target is the folder's own "a.pdf", still inside. It is left out all
    // the same, because the rule goes by the ".." in the link and not by where it ends.
    QVERIFY(QFile::link(QStringLiteral("../../a.pdf"), source + QStringLiteral("/2015/Juli/hoch.pdf")));
    QVERIFY(QFile::link(QStringLiteral("Juli/b.pdf"), source + QStringLiteral("/2015/b.pdf")));
    // As the source itself a pipe makes the copy fail; inside a folder it is skipped and the rest
    // is copied.
    QCOMPARE(::mkfifo(QFile::encodeName(source + QStringLiteral("/rohr")).constData(), 0600), 0);

    const AttachmentStore store(*m_settings);
    const Result<QString> stored = store.copy(source, AttachmentName::forEntry(QString(), source));
    QVERIFY2(stored.ok(), qPrintable(stored.error));
    QCOMPARE(stored.value, m_documents + QStringLiteral("/Belege_1436000000"));
    QCOMPARE(readFile(stored.value + QStringLiteral("/a.pdf")), QByteArray("a"));
    QCOMPARE(readFile(stored.value + QStringLiteral("/2015/Juli/b.pdf")), QByteArray("b"));
    // A link that stays inside the folder comes over as the same link; one that leads out of it
    // (absolute, or climbing with "..") is left out, so nothing in the documents folder points
    // elsewhere and nothing from elsewhere is copied.
    QVERIFY(QFileInfo(stored.value + QStringLiteral("/2015/b.pdf")).isSymLink());
    // The relative link now resolves within the copy and reaches the copied "Juli/b.pdf", so it
    // would still work without the source.
    QCOMPARE(readFile(stored.value + QStringLiteral("/2015/b.pdf")), QByteArray("b"));
    // Neither the link "verweis.txt" nor the pipe "rohr" came over.
    QCOMPARE(listing(stored.value), (QStringList{QStringLiteral("2015"), QStringLiteral("a.pdf")}));
    QCOMPARE(listing(stored.value + QStringLiteral("/2015")),
             (QStringList{QStringLiteral("Juli"), QStringLiteral("b.pdf")}));
    QCOMPARE(listing(stored.value + QStringLiteral("/2015/Juli")), QStringList{QStringLiteral("b.pdf")});
    QCOMPARE(listing(m_documents), QStringList{QStringLiteral("Belege_1436000000")});
}

// A file whose name is not valid UTF-8 reads back with U+FFFD in its path: it is found all the
// same and stored under a name of valid characters.
void TestAttachmentStore::unreadableNameIsCopied()
{
    // The byte 0xff does not occur in valid UTF-8. QFile encodes names itself and could not
    // produce it, so the file is made with the system's own call.
    const QByteArray raw = QFile::encodeName(m_sources) + "/Rechnung\xff.pdf";
    {
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QVERIFY(::write(fd, "ff", 2) == 2);
        ::close(fd);
    }
    // Decoding loses the byte: encoded again, this path no longer names the file. The store
    // therefore has to find the real name in the folder.
    const QString source = QFile::decodeName(raw);
    QVERIFY(source.contains(QChar::ReplacementCharacter));
    const AttachmentStore store(*m_settings);
    const Result<QString> stored = store.copy(source, AttachmentName::forEntry(QString(), source));
    QVERIFY2(stored.ok(), qPrintable(stored.error));
    // The replacement character turned into "_", which stands next to the separator before the
    // second.
    QCOMPARE(stored.value, m_documents + QStringLiteral("/Rechnung__1436000000.pdf"));
    QCOMPARE(readFile(stored.value), QByteArray("ff"));
}

void TestAttachmentStore::writtenDataIsNumberedToo()
{
    const AttachmentStore store(*m_settings);
    const AttachmentName name = AttachmentName::forInvoice(QStringLiteral("RE/7"));
    // Data from memory follows the same numbering as copied files: the first write takes the plain
    // name, the second gets "_2".
    const Result<QString> first = store.write("%PDF-1", name);
    const Result<QString> second = store.write("%PDF-2", name);
    QVERIFY(first.ok() && second.ok());
    QCOMPARE(first.value, m_documents + QStringLiteral("/RE7_1436000000.pdf"));
    QCOMPARE(second.value, m_documents + QStringLiteral("/RE7_1436000000_2.pdf"));
    QCOMPARE(readFile(first.value), QByteArray("%PDF-1"));
    QCOMPARE(readFile(second.value), QByteArray("%PDF-2"));

    // The store already exists when the setting changes, so the failure below shows that it reads
    // the folder at each write and does not keep the old one.
    m_settings->setString(StoragePaths::docPathKey, m_dir->filePath(QStringLiteral("weg")));
    QVERIFY(!store.write("%PDF-3", name).ok());
}

void TestAttachmentStore::removeCopyStaysInTheFolder_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("removed");
    QTest::newRow("file copy") << "file" << true;
    QTest::newRow("folder copy") << "folder" << true;
    QTest::newRow("link in place of the copy") << "link" << false;
    QTest::newRow("file elsewhere") << "elsewhere" << false;
    QTest::newRow("climbing out") << "climbing" << false;
}

// Removing a copy again touches only what lies directly in the documents folder: a link there
// is not followed, a path that leads elsewhere is left alone.
void TestAttachmentStore::removeCopyStaysInTheFolder()
{
    QFETCH(QString, what);
    QFETCH(bool, removed);
    const QString outside = m_dir->filePath(QStringLiteral("aussen.txt"));
    QVERIFY(writeFile(outside, "aussen"));
    const QString outsideFolder = m_sources + QStringLiteral("/Belege");
    QVERIFY(QDir().mkpath(outsideFolder));
    // A file inside the linked folder, so that a removal which followed the link would be noticed.
    QVERIFY(writeFile(outsideFolder + QStringLiteral("/a.pdf"), "a"));
    const AttachmentStore store(*m_settings);
    QString path;
    if (what == "file" || what == "folder") {
        const QString source = what == "file" ? outside : outsideFolder;
        // For the rows that may be removed, the path is the one the store itself returned.
        const Result<QString> stored = store.copy(source, AttachmentName::forList(source));
        QVERIFY2(stored.ok(), qPrintable(stored.error));
        path = stored.value;
    } else if (what == "link") {
        path = m_documents + QStringLiteral("/verweis");
        // The link lies directly in the documents folder but leads to a folder with content; both
        // the link and what it points to must stay.
        QVERIFY(QFile::link(outsideFolder, path));
    } else if (what == "elsewhere") {
        path = outside;
    } else {
        // As text this begins with the documents folder, yet it names the file beside it.
        // Comparing the beginning of the path would let it through.
        path = m_documents + QStringLiteral("/../aussen.txt");
    }
    QCOMPARE(store.removeCopy(path), removed);
    // exists() follows links and says no for a broken one, so the link itself is asked for as
    // well.
    QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
    QCOMPARE(readFile(outside), QByteArray("aussen"));
    QCOMPARE(readFile(outsideFolder + QStringLiteral("/a.pdf")), QByteArray("a"));
}

// Placeholders stand for the folders because init() has not yet made them when the rows are
// written; the test puts the real paths in.
void TestAttachmentStore::everyChosenFolderIsTheUsers_data()
{
    QTest::addColumn<QString>("path"); // "<docs>" the folder set now, "<alt>" the one before,
                                       // "<refused>" one the chooser refused
    QTest::addColumn<int>("verdict");
    using V = AttachmentPath::Verdict;
    QTest::newRow("folder set now") << "<docs>/neu.pdf" << int(V::Inside);
    QTest::newRow("folder chosen before") << "<alt>/RE1_Rechnung_1436000000.pdf" << int(V::Inside);
    QTest::newRow("below the folder before") << "<alt>/2015/a.pdf" << int(V::Inside);
    // Missing is a verdict of its own: the path would be allowed, but nothing is there.
    QTest::newRow("gone from the folder before") << "<alt>/weg.pdf" << int(V::Missing);
    // The link leaves one chosen folder and ends in another, so the target counts and not the
    // folder where the path began.
    QTest::newRow("link from the folder before to the one now")
        << "<alt>/zuNeu/neu.pdf" << int(V::Inside);
    QTest::newRow("folder refused by the chooser") << "<refused>/x.pdf" << int(V::Outside);
    QTest::newRow("system file") << "/etc/passwd" << int(V::Outside);
    QTest::newRow("link out of the folder before") << "<alt>/verweis.pdf" << int(V::Outside);
    QTest::newRow("folder link out of the folder before") << "<alt>/raus/q.pdf" << int(V::Outside);
    // The text begins with an allowed folder, but after ".." it ends in the refused one.
    QTest::newRow("climbing out of the folder before")
        << "<alt>/../refused/x.pdf" << int(V::Outside);
}

// Paths from data are taken inside every documents folder chosen in this installation, the one
// set now and those before it, and nowhere else; links never lead out of them.
void TestAttachmentStore::everyChosenFolderIsTheUsers()
{
    QFETCH(QString, path);
    QFETCH(int, verdict);
    const QString alt = m_dir->filePath(QStringLiteral("alt"));
    const QString refused = m_dir->filePath(QStringLiteral("refused"));
    QVERIFY(QDir().mkpath(alt + QStringLiteral("/2015")));
    QVERIFY(QDir().mkpath(refused + QStringLiteral("/Backup")));
    QVERIFY(writeFile(alt + QStringLiteral("/RE1_Rechnung_1436000000.pdf"), "a"));
    QVERIFY(writeFile(alt + QStringLiteral("/2015/a.pdf"), "a"));
    QVERIFY(writeFile(m_documents + QStringLiteral("/neu.pdf"), "n"));
    QVERIFY(writeFile(refused + QStringLiteral("/x.pdf"), "x"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/q.pdf"), "q"));
    QVERIFY(QFile::link(m_documents, alt + QStringLiteral("/zuNeu")));
    QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), alt + QStringLiteral("/verweis.pdf")));
    QVERIFY(QFile::link(m_sources, alt + QStringLiteral("/raus")));

    // The folders as the chooser leaves them: "alt" first, then the one now; "refused" holds
    // the backups and is turned down.
    m_settings->setString(StoragePaths::docPathKey, alt);
    m_settings->setString(StoragePaths::backupPathKey, refused + QStringLiteral("/Backup"));
    // An empty answer means the folder was accepted. The chooser writes the setting itself and
    // keeps "alt" among the earlier folders.
    QCOMPARE(StoragePaths::chooseFolder(StoragePaths::Chooser::Documents, m_documents, *m_settings),
             QString());
    QVERIFY(!StoragePaths::chooseFolder(StoragePaths::Chooser::Documents, refused, *m_settings)
                 .isEmpty());
    // The refusal changed nothing: the folder accepted before is still set.
    QCOMPARE(m_settings->stringForKey(StoragePaths::docPathKey), m_documents);

    path.replace(QStringLiteral("<docs>"), m_documents)
        .replace(QStringLiteral("<alt>"), alt)
        .replace(QStringLiteral("<refused>"), refused);
    const AttachmentPath::Checked checked =
        AttachmentPath::check(path, StoragePaths::documentsFolders(*m_settings));
    QCOMPARE(int(checked.verdict), verdict);
    // The resolved path has all links followed: "<alt>/zuNeu/neu.pdf" comes back as "neu.pdf" in
    // the documents folder. For the other verdicts it is not checked.
    if (checked.verdict == AttachmentPath::Verdict::Inside)
        QCOMPARE(checked.resolved, QFileInfo(path).canonicalFilePath());

    // What the settings file holds reads back after a restart.
    QVERIFY(m_settings->synchronize());
    // A second object on the same file sees only what was written out, hence the synchronize()
    // before it.
    Settings again(m_settings->fileName());
    QCOMPARE(StoragePaths::documentsFolders(again), StoragePaths::documentsFolders(*m_settings));
    // The folder set now comes first, then the earlier one; the refused folder is not in the list.
    QCOMPARE(StoragePaths::documentsFolders(again), (QStringList{m_documents, alt}));
}

// Nothing here needs a widget, so the tests run without a display.
QTEST_GUILESS_MAIN(TestAttachmentStore)
#include "tst_attachmentstore.moc"
