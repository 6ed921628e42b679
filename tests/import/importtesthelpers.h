/*
 * Sets up a tree of records for an import to append to, and gives the means to check what it did.
 * A test constructs the fixture with a settings path, may change rates, writes its input with
 * writeFile and appends through items(). It then looks at entries(), or sends the client through
 * the archive and compares the copy. The fixture starts with one entry, so appended entries begin
 * at index 1.
 */
#pragma once

#include "app/controllertree.h"
#include "model/account.h"
#include "model/client.h"
#include "model/group.h"
#include "model/item.h"
#include "model/model.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/keyedarchive.h"
#include "platform/listcontroller.h"
#include "platform/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <bit>

// The bits of a single-precision amount: amounts are compared exactly, and −0 apart from +0.
inline quint32 bits(double value)
{
    // Expected values are written as doubles, so both sides are narrowed to float first: 1234.56
    // as a double would differ from a stored float widened again.
    return std::bit_cast<quint32>(float(value));
}

// One client with a year and a selected period holding one entry made by hand; the accounts
// 8400 "Erlöse" and 4930 "Bürobedarf"; rates 19 and 7 unless a test sets others.
struct ImportFixture
{
    explicit ImportFixture(const QString &settingsPath)
        : settings(settingsPath)
        , tree(settings)
    {
        // The third rate stays unset here; a test that needs it sets it before the import reads
        // the settings.
        settings.setFloat(QStringLiteral("prefs1Rate"), 19.0f);
        settings.setFloat(QStringLiteral("prefs2Rate"), 7.0f);
        client = std::make_shared<Client>();
        auto year = std::make_shared<Year>();
        auto period = std::make_shared<Thelist>();
        existing = std::make_shared<Item>();
        existing->setValue(ItemKey::title, Value::text(QStringLiteral("Von Hand")));
        period->setItems(makeList<Item>({existing}));
        year->setThelists(makeList<Thelist>({period}));
        client->setTheYears(makeList<Year>({year}));
        client->setAccounts(makeList<Account>({account(QStringLiteral("8400"), QStringLiteral("Erlöse")),
                                               account(QStringLiteral("4930"), QStringLiteral("Bürobedarf"))}));
        // Comes last, when the records hang together; period() depends on a period being selected
        // afterwards.
        tree.clients()->setContent(makeList<Client>({client}));
    }

    static std::shared_ptr<Account> account(const QString &number, const QString &title)
    {
        auto account = std::make_shared<Account>();
        account->setValue(AccountKey::number, Value::text(number));
        account->setValue(AccountKey::title, Value::text(title));
        return account;
    }

    ThelistPtr period() const { return std::static_pointer_cast<Thelist>(tree.lists()->selectedObject()); }
    QList<ItemPtr> entries() const { return *period()->items(); }
    ListController &items() { return *tree.items(); }

    // Declared before the tree, which is constructed from it and destroyed first.
    Settings settings;
    ControllerTree tree;
    ClientPtr client;
    ItemPtr existing;
};

// Opening for writing only empties an older file, so a name can be reused; the bytes are flushed
// when the file object goes out of scope.
inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The entries of the fixture's period as the program reads them back from the archive it writes.
inline QList<ItemPtr> entriesReadBack(const ClientPtr &client)
{
    const KeyedArchive::Result back = Model::unarchive(KeyedArchive::archiveObject(client));
    if (!back.ok())
        qFatal("archive not read back: %s", qPrintable(back.error));
    const ClientPtr copy = back.value.objectAs<Client>();
    // The copies are new objects, so compare their fields and not the pointers.
    const RecordList<Item> items = copy->theYears()->at(0)->thelists()->at(0)->items();
    return QList<ItemPtr>(items->cbegin(), items->cend());
}
