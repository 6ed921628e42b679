#pragma once

// Period archives ("kvdbt") written record by record, so that a test or a benchmark can make the
// shapes a hostile file takes besides the honest one: entries whose "properties" all name one
// dictionary, once through one uid and once through many uids on one stored object. Beside them
// small books and the exchange files made of them, honest and naming a record, a list of
// records or a value from many places.
#include "app/databasearchive.h"
#include "app/exchangearchives.h"
#include "model/client.h"
#include "model/item.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/binaryplistwriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace HostileArchives {

enum class Sharing {
    Plain,          // every entry has a dictionary of its own: an honest file
    OneUid,         // every entry names the same dictionary uid
    OneStoredObject // every entry is a uid of its own on one stored object with many keys
};

// A period with `records` entries, each with `keys` properties (or one dictionary of `keys` for
// all of them); a stored entry object shared by all carries `junkKeys` keys no class reads.
inline QByteArray period(int records, int keys, Sharing sharing, int junkKeys = 0)
{
    QByteArray bytes;
    BinaryPlistWriter w(&bytes);
    using Ref = BinaryPlistWriter::Ref;
    std::vector<Ref> objects; // $objects by uid
    const auto uidOf = [&](Ref ref) {
        objects.push_back(ref);
        return quint64(objects.size() - 1);
    };
    const auto dict = [&](std::initializer_list<std::pair<QString, Ref>> entries) {
        std::vector<Ref> k;
        std::vector<Ref> v;
        for (const auto &[key, value] : entries) {
            k.push_back(w.addString(key));
            v.push_back(value);
        }
        return w.addDictionary(k, v);
    };
    const auto classDict = [&](const QString &name) {
        const Ref classes[] = {w.addString(name), w.addString(QStringLiteral("NSObject"))};
        return dict({{QStringLiteral("$classname"), w.addString(name)},
                     {QStringLiteral("$classes"), w.addArray(classes)}});
    };
    uidOf(w.addString(QStringLiteral("$null")));
    const quint64 itemClass = uidOf(classDict(QStringLiteral("Item")));
    const quint64 listClass = uidOf(classDict(QStringLiteral("Thelist")));
    const quint64 arrayClass = uidOf(classDict(QStringLiteral("NSMutableArray")));
    const quint64 dictClass = uidOf(classDict(QStringLiteral("NSMutableDictionary")));

    std::vector<quint64> keyUids;
    for (int k = 0; k < keys; ++k)
        keyUids.push_back(uidOf(w.addString(QStringLiteral("k%1").arg(k))));
    // One properties dictionary of `keys` text values; `tag` makes its values its own.
    const auto properties = [&](int tag) {
        std::vector<Ref> k;
        std::vector<Ref> v;
        for (int i = 0; i < keys; ++i) {
            k.push_back(w.addUid(keyUids[size_t(i)]));
            v.push_back(w.addUid(uidOf(w.addUniqueString(QStringLiteral("v%1.%2").arg(tag).arg(i)))));
        }
        return uidOf(dict({{QStringLiteral("NS.keys"), w.addArray(k)},
                           {QStringLiteral("NS.objects"), w.addArray(v)},
                           {QStringLiteral("$class"), w.addUid(dictClass)}}));
    };

    std::vector<Ref> items;
    if (sharing == Sharing::OneStoredObject) {
        const quint64 shared = properties(0);
        std::vector<Ref> k{w.addString(QStringLiteral("$class")),
                           w.addString(QStringLiteral("properties"))};
        std::vector<Ref> v{w.addUid(itemClass), w.addUid(shared)};
        for (int j = 0; j < junkKeys; ++j) {
            k.push_back(w.addUniqueString(QStringLiteral("x%1").arg(j)));
            v.push_back(w.addUid(0));
        }
        const Ref item = w.addDictionary(k, v);
        for (int r = 0; r < records; ++r)
            items.push_back(w.addUid(uidOf(item)));
    } else {
        const quint64 shared = sharing == Sharing::OneUid ? properties(0) : 0;
        for (int r = 0; r < records; ++r) {
            const quint64 own = sharing == Sharing::OneUid ? shared : properties(r);
            items.push_back(w.addUid(uidOf(dict({{QStringLiteral("$class"), w.addUid(itemClass)},
                                                 {QStringLiteral("properties"), w.addUid(own)}}))));
        }
    }
    const quint64 itemArray = uidOf(dict({{QStringLiteral("NS.objects"), w.addArray(items)},
                                          {QStringLiteral("$class"), w.addUid(arrayClass)}}));
    const quint64 root = uidOf(dict({{QStringLiteral("$class"), w.addUid(listClass)},
                                     {QStringLiteral("items"), w.addUid(itemArray)}}));

    const Ref objectArray = w.addArray(objects);
    const Ref top = dict({{QStringLiteral("root"), w.addUid(root)}});
    const Ref archive = dict({{QStringLiteral("$archiver"), w.addString(QStringLiteral("NSKeyedArchiver"))},
                              {QStringLiteral("$version"), w.addInteger(100000)},
                              {QStringLiteral("$top"), top},
                              {QStringLiteral("$objects"), objectArray}});
    w.finish(archive);
    return bytes;
}

// An honest period of about `bytes` bytes with entries of `keys` properties each.
inline QByteArray plainPeriodOfSize(qsizetype bytes, int keys)
{
    const qsizetype perRecord = std::max<qsizetype>(
        1, (period(200, keys, Sharing::Plain).size() - period(100, keys, Sharing::Plain).size()) /
               100);
    return period(int(std::max<qsizetype>(1, bytes / perRecord)), keys, Sharing::Plain);
}

// A year of `periods` periods with `entries` entries each, all of their own.
inline YearPtr year(const QString &label, int periods, int entries)
{
    auto year = std::make_shared<Year>();
    year->setValue(QStringLiteral("dateValue"), Value::text(label));
    for (int p = 0; p < periods; ++p) {
        auto period = std::make_shared<Thelist>();
        period->setValue(QStringLiteral("title"), Value::text(QStringLiteral("Monat %1").arg(p + 1)));
        for (int e = 0; e < entries; ++e) {
            auto item = std::make_shared<Item>();
            item->setValue(QStringLiteral("title"),
                           Value::text(QStringLiteral("Beleg %1-%2").arg(p + 1).arg(e + 1)));
            item->setValue(QStringLiteral("amount"), Value::fromFloat(float(e + 1) * 12.5f));
            item->setValue(QStringLiteral("parentTab"), period->value(QStringLiteral("title")));
            item->setValue(QStringLiteral("parentYear"), Value::text(label));
            period->items()->append(item);
        }
        year->thelists()->append(period);
    }
    return year;
}

inline ClientPtr client(const QString &company, int years = 2)
{
    auto client = std::make_shared<Client>();
    client->setValue(QStringLiteral("company"), Value::text(company));
    for (int y = 0; y < years; ++y)
        client->theYears()->append(year(QString::number(2020 + y), 2, 3));
    return client;
}

// A year whose `places` periods are all one period of `entries` entries: the writer stores the
// period once and names it from every place.
inline YearPtr amplifiedYear(int places, int entries)
{
    const YearPtr one = year(QStringLiteral("2024"), 1, entries);
    const ThelistPtr period = one->thelists()->first();
    for (int p = 1; p < places; ++p)
        one->thelists()->append(period);
    return one;
}

// An honest year of about `bytes` bytes, as the writer writes it.
inline YearPtr plainYearOfSize(qsizetype bytes)
{
    const qsizetype perEntry =
        (ExchangeArchives::encodeYear(year(QStringLiteral("2024"), 1, 200)).size() -
         ExchangeArchives::encodeYear(year(QStringLiteral("2024"), 1, 100)).size()) / 100;
    return year(QStringLiteral("2024"), 10, int(bytes / perEntry / 10));
}

// A keyed archive put together object by object, for shapes the writer never makes.
class RawArchive
{
public:
    using Ref = BinaryPlistWriter::Ref;

    RawArchive()
        : m_writer(&m_bytes)
    {
        add(m_writer.addString(QStringLiteral("$null")));
    }

    quint64 add(Ref ref)
    {
        m_objects.push_back(ref);
        return quint64(m_objects.size() - 1);
    }
    quint64 text(const QString &text) { return add(m_writer.addString(text)); }
    quint64 data(const QByteArray &bytes) { return add(m_writer.addData(bytes)); }

    // A record of `className` with its fields (coder key → uid).
    quint64 record(const QString &className, const QList<std::pair<QString, quint64>> &fields)
    {
        std::vector<Ref> keys{m_writer.addString(QStringLiteral("$class"))};
        std::vector<Ref> values{m_writer.addUid(classUid(className))};
        for (const auto &[key, uid] : fields) {
            keys.push_back(m_writer.addString(key));
            values.push_back(m_writer.addUid(uid));
        }
        return add(m_writer.addDictionary(keys, values));
    }
    quint64 array(const std::vector<quint64> &elements)
    {
        return add(container(elements, nullptr, QStringLiteral("NSMutableArray")));
    }
    quint64 dictionary(const QList<std::pair<QString, quint64>> &entries)
    {
        std::vector<quint64> keys;
        std::vector<quint64> values;
        for (const auto &[key, uid] : entries) {
            keys.push_back(text(key));
            values.push_back(uid);
        }
        return add(container(values, &keys, QStringLiteral("NSMutableDictionary")));
    }
    QByteArray finish(quint64 root)
    {
        const auto plain = [&](std::initializer_list<std::pair<const char *, Ref>> entries) {
            std::vector<Ref> keys;
            std::vector<Ref> values;
            for (const auto &[key, value] : entries) {
                keys.push_back(m_writer.addString(QLatin1String(key)));
                values.push_back(value);
            }
            return m_writer.addDictionary(keys, values);
        };
        const Ref top = plain({{"root", m_writer.addUid(root)}});
        const Ref objects = m_writer.addArray(m_objects);
        m_writer.finish(plain({{"$archiver", m_writer.addString(QStringLiteral("NSKeyedArchiver"))},
                               {"$version", m_writer.addInteger(100000)},
                               {"$top", top},
                               {"$objects", objects}}));
        return m_bytes;
    }

private:
    quint64 classUid(const QString &name)
    {
        if (const auto it = m_classes.constFind(name); it != m_classes.constEnd())
            return *it;
        const Ref chain[] = {m_writer.addString(name), m_writer.addString(QStringLiteral("NSObject"))};
        const Ref keys[] = {m_writer.addString(QStringLiteral("$classname")),
                            m_writer.addString(QStringLiteral("$classes"))};
        const Ref values[] = {m_writer.addString(name), m_writer.addArray(chain)};
        const quint64 uid = add(m_writer.addDictionary(keys, values));
        m_classes.insert(name, uid);
        return uid;
    }
    Ref container(const std::vector<quint64> &elements, const std::vector<quint64> *keys,
                  const QString &className)
    {
        const auto refs = [&](const std::vector<quint64> &uids) {
            std::vector<Ref> result;
            for (quint64 uid : uids)
                result.push_back(m_writer.addUid(uid));
            return m_writer.addArray(result);
        };
        std::vector<Ref> k;
        std::vector<Ref> v;
        if (keys) {
            k.push_back(m_writer.addString(QStringLiteral("NS.keys")));
            v.push_back(refs(*keys));
        }
        k.push_back(m_writer.addString(QStringLiteral("NS.objects")));
        v.push_back(refs(elements));
        k.push_back(m_writer.addString(QStringLiteral("$class")));
        v.push_back(m_writer.addUid(classUid(className)));
        return m_writer.addDictionary(k, v);
    }

    QByteArray m_bytes;
    BinaryPlistWriter m_writer;
    std::vector<Ref> m_objects;
    QHash<QString, quint64> m_classes;
};

// A year file of `periodCount` periods that all name one list of `entries` entries.
inline QByteArray yearSharingOneEntryList(int entries, int periodCount = 2)
{
    RawArchive a;
    std::vector<quint64> items;
    for (int e = 0; e < entries; ++e) {
        const quint64 properties =
            a.dictionary({{QStringLiteral("title"), a.text(QStringLiteral("Beleg %1").arg(e))}});
        items.push_back(a.record(QStringLiteral("Item"), {{QStringLiteral("properties"), properties}}));
    }
    const quint64 list = a.array(items);
    std::vector<quint64> periods;
    for (int p = 0; p < periodCount; ++p) {
        const quint64 properties =
            a.dictionary({{QStringLiteral("title"), a.text(QStringLiteral("Monat %1").arg(p))}});
        periods.push_back(a.record(QStringLiteral("Thelist"), {{QStringLiteral("properties"), properties},
                                                               {QStringLiteral("items"), list}}));
    }
    const quint64 year = a.record(QStringLiteral("Year"), {{QStringLiteral("thelists"), a.array(periods)}});
    return a.finish(a.dictionary({{ExchangeArchives::yearRootKey, year}}));
}

// A year file whose `entries` entries each hold one stored value of `bytes` bytes: small, but
// the writer writes the bytes again for every entry.
inline QByteArray yearSharingOneDataValue(int entries, int bytes)
{
    RawArchive a;
    const quint64 value = a.data(QByteArray(bytes, 'x'));
    std::vector<quint64> items;
    for (int e = 0; e < entries; ++e) {
        const quint64 properties = a.dictionary({{QStringLiteral("misc1"), value}});
        items.push_back(a.record(QStringLiteral("Item"), {{QStringLiteral("properties"), properties}}));
    }
    const quint64 period = a.record(QStringLiteral("Thelist"), {{QStringLiteral("items"), a.array(items)}});
    const quint64 year = a.record(QStringLiteral("Year"), {{QStringLiteral("thelists"), a.array({period})}});
    return a.finish(a.dictionary({{ExchangeArchives::yearRootKey, year}}));
}

// The exchange files of the archive tests, by file name.
inline QList<std::pair<QString, QByteArray>> exchangeFixtures()
{
    using namespace ExchangeArchives;
    const ClientPtr alpha = client(QStringLiteral("Alpha GmbH"));
    const ClientPtr beta = client(QStringLiteral("Beta KG"), 1);
    QList<std::pair<QString, QByteArray>> files;
    files.append({QStringLiteral("honest.kvdby"), encodeYear(alpha->theYears()->first())});
    files.append({QStringLiteral("honest.kvdbt"),
                  encodePeriod(alpha->theYears()->first()->thelists()->first())});
    files.append({QStringLiteral("honest.kvdbc"), encodeClient(alpha)});
    files.append({QStringLiteral("honest.kvdb2015"), encodeDatabase({alpha, beta})});

    files.append({QStringLiteral("shared_period.kvdby"), encodeYear(amplifiedYear(3, 2))});
    const ThelistPtr period = year(QStringLiteral("2024"), 1, 1)->thelists()->first();
    period->items()->append(period->items()->first());
    files.append({QStringLiteral("shared_entry.kvdbt"), encodePeriod(period)});
    const ClientPtr twice = client(QStringLiteral("Gamma"), 1);
    twice->theYears()->append(twice->theYears()->first());
    files.append({QStringLiteral("shared_year.kvdbc"), encodeClient(twice)});
    files.append({QStringLiteral("shared_client.kvdb2015"), encodeDatabase({beta, beta})});
    // Two clients whose books hold one entry.
    const ClientPtr delta = client(QStringLiteral("Delta"), 1);
    const ClientPtr epsilon = client(QStringLiteral("Epsilon"), 1);
    epsilon->theYears()->first()->thelists()->first()->items()->append(
        delta->theYears()->first()->thelists()->first()->items()->first());
    files.append({QStringLiteral("shared_entry_across_clients.kvdb2015"),
                  encodeDatabase({delta, epsilon})});
    files.append({QStringLiteral("shared_entry_list.kvdby"), yearSharingOneEntryList(3)});
    files.append({QStringLiteral("shared_data_value.kvdby"), yearSharingOneDataValue(64, 32 * 1024)});
    return files;
}

} // namespace HostileArchives
