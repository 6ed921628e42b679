#pragma once

// Period archives ("kvdbt") written record by record, so that a test or a benchmark can make the
// shapes a hostile file takes besides the honest one: entries whose "properties" all name one
// dictionary, once through one uid and once through many uids on one stored object.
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

} // namespace HostileArchives
