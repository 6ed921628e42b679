#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// Reads XML property lists by turning them into the binary form, so that one strict reader
// serves both forms. It reads without recursion and without the process locale (a German
// desktop must not turn <real>0.19</real> into 0), and refuses nesting deeper than `maxDepth`
// as soon as it meets it.
namespace XmlPlistReader {

enum class Uids {
    Keep,    // dictionaries stay dictionaries
    Convert, // a dictionary holding only "CF$UID" becomes a UID, as keyed archives spell them
};

// The binary form, or what is wrong with the XML.
using Result = ::Result<QByteArray>;

bool looksLikeXml(const QByteArray &data);
Result toBinary(const QByteArray &xml, Uids uids, int maxDepth);

// The same list read straight into plain Qt values, for readers that need no binary form:
// dictionaries (kept, never UIDs) as QVariantMap, arrays as QVariantList, texts, integers
// (qint64), reals (double), booleans, data, and dates as QDateTime in UTC, in whole
// milliseconds (a date 1e11 seconds or more from 2001 is refused). Any value deeper than
// `maxDepth`, the top being 1, is refused.
::Result<QVariant> toVariant(const QByteArray &xml, int maxDepth);

} // namespace XmlPlistReader
