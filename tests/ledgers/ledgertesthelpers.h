#pragma once

#include "app/controllertree.h"
#include "model/account.h"
#include "model/client.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/alerts.h"
#include "platform/panels.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedpanels.h"
#include "platform/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// One client with a year and one period, reached through the program's controller tree, with
// a settings store of its own and the scripted alerts and panels installed.
struct LedgerFixture
{
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.conf"))};
    ControllerTree tree{settings};
    ScriptedAlerts alerts;
    ScriptedPanels panels;
    RecordList<Client> clients = makeList<Client>();
    ClientPtr client = std::make_shared<Client>();
    YearPtr year = std::make_shared<Year>();
    ThelistPtr period = std::make_shared<Thelist>();

    LedgerFixture()
    {
        Alerts::setCurrent(&alerts);
        Panels::setCurrent(&panels);
        year->setThelists(makeList<Thelist>({period}));
        client->setTheYears(makeList<Year>({year}));
        clients->append(client);
        tree.clients()->setContent(clients);
        tree.clients()->setSelectionIndex(0);
        // setThelists copies: the period in the year is the one kept here.
        period = year->thelists()->first();
    }
    ~LedgerFixture()
    {
        Alerts::setCurrent(nullptr);
        Panels::setCurrent(nullptr);
    }

    // A journal entry of the period, selected in the entries controller.
    ItemPtr entry(qint64 kind, const Value &amount, const QString &title = QStringLiteral("Posten"))
    {
        auto item = std::make_shared<Item>();
        item->setValue(ItemKey::kind, Value::fromInteger(kind));
        item->setValue(ItemKey::amount, amount);
        item->setValue(ItemKey::title, Value::text(title));
        tree.items()->addObject(item);
        tree.items()->setSelectedObjects({item});
        return item;
    }

    void addAccount(const QString &number, const QString &title)
    {
        auto account = std::make_shared<Account>();
        account->setValue(AccountKey::number, Value::text(number));
        account->setValue(AccountKey::title, Value::text(title));
        tree.accounts()->addObject(account);
    }
};

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
