#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// Reads the property lists other programs hand over (XML or binary) into plain Qt values:
// dictionaries as QVariantMap, arrays as QVariantList, texts, integers (qint64), reals (double),
// booleans, dates (QDateTime, UTC) and data. Size and nesting are checked before anything is
// built; a UID, a set or a null has no place in an export file and is refused.
namespace PlistLoader {

constexpr qint64 maxFileSize = 64 * 1024 * 1024;
constexpr int maxDepth = 32;

// The German reason is short ("nicht lesbar", "zu tief verschachtelt"): callers put the file
// name before it.
Result<QVariant> loadFile(const QString &path);
Result<QVariant> loadData(const QByteArray &data);

} // namespace PlistLoader
