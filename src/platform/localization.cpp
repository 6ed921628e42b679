/*
 * Looks texts up in one process-wide table that is filled from a JSON resource on the first lookup
 * and guarded by a read-write lock. Lookups share the lock, while loading, replacing and resetting
 * the table take it exclusively. The translator installed into Qt asks the same table, so a
 * replaced table also answers later tr() calls.
 */
#include "platform/localization.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QReadWriteLock>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcLocalization, "kolvar.localization")

namespace {

struct TableState
{
    QReadWriteLock lock;
    QHash<QString, QString> entries;
    // True once `entries` may be used as it stands, even when it is empty; guarded by `lock` like
    // the entries.
    bool loaded = false;
};

TableState &state()
{
    static TableState instance;
    return instance;
}

// Loads the built-in table the first time any text is asked for.
void ensureLoaded(TableState &table)
{
    {
        // This reader must be gone before the writer below is taken: the lock is not recursive,
        // and a thread cannot turn its read lock into a write lock.
        QReadLocker reader(&table.lock);
        if (table.loaded)
            return;
    }
    QWriteLocker writer(&table.lock);
    // Between the two locks another thread may have loaded the table or set its own, which must
    // not be overwritten.
    if (table.loaded)
        return;
    QHash<QString, QString> entries;
    if (!Localization::readTable(Localization::builtInTablePath(), &entries))
        qCWarning(lcLocalization) << "built-in localisation table unreadable; keys are shown";
    table.entries = entries;
    // Set after a failed read too, so that the file is not tried again at each lookup.
    table.loaded = true;
}

} // namespace

QString Localization::builtInTablePath()
{
    return QStringLiteral(":/localization/de.json");
}

bool Localization::readTable(const QString &path, QHash<QString, QString> *table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLocalization) << "cannot open" << path << file.errorString();
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcLocalization) << path << "is not a localisation table:" << error.errorString();
        return false;
    }
    QHash<QString, QString> entries;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A value that is not a string gives an empty text here and is dropped as well: {"A": "B",
        // "C": "", "D": 5} leaves only A.
        const QString text = it.value().toString();
        if (!text.isEmpty())
            entries.insert(it.key(), text);
    }
    *table = entries;
    return true;
}

QString Localization::text(const QString &key)
{
    TableState &table = state();
    ensureLoaded(table);
    QReadLocker reader(&table.lock);
    return table.entries.value(key, key);
}

bool Localization::contains(const QString &key)
{
    TableState &table = state();
    ensureLoaded(table);
    QReadLocker reader(&table.lock);
    return table.entries.contains(key);
}

void Localization::setTable(const QHash<QString, QString> &entries)
{
    TableState &table = state();
    QWriteLocker writer(&table.lock);
    table.entries = entries;
    // Keeps ensureLoaded() from putting the built-in table over these entries.
    table.loaded = true;
}

void Localization::resetTable()
{
    TableState &table = state();
    QWriteLocker writer(&table.lock);
    table.entries.clear();
    // Nothing is read here; the next text() or contains() loads the built-in table.
    table.loaded = false;
}

namespace {

// Qt's translation hook over the table: what tr() shows comes from the same place as the
// alerts' texts.
class TableTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        // The context plays no part, so the same source text reads the same in every class.
        Q_UNUSED(context);
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        const QString key = QString::fromUtf8(sourceText);
        // A null text tells Qt to show the source text as it is.
        return Localization::contains(key) ? Localization::text(key) : QString();
    }
    // The base class would report itself empty, as no catalogue is ever loaded into it.
    bool isEmpty() const override { return false; }
};

} // namespace

void Localization::installTranslator()
{
    auto *application = QCoreApplication::instance();
    if (!application)
        return;
    static TableTranslator *translator = nullptr;
    if (translator)
        return;
    // Qt's own texts (button boxes, file and print dialogs) come from its German catalogue; the
    // table, installed after it, is asked first.
    auto *qtTexts = new QTranslator(application);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (qtTexts->load(QStringLiteral("qtbase_de"), folder))
        QCoreApplication::installTranslator(qtTexts);
    else {
        qCWarning(lcLocalization) << "Qt's German texts (qtbase_de) not found in" << folder
                                  << "; Qt's dialogs stay English";
        // It was not installed, so Qt holds no pointer to it.
        delete qtTexts;
    }
    translator = new TableTranslator;
    translator->setParent(application);
    QCoreApplication::installTranslator(translator);
}
