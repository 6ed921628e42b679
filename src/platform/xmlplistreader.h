#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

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

} // namespace XmlPlistReader
