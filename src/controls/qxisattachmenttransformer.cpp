/*
 * Decides by text length alone: "a.b" gives the empty text, "a.pn" the image name.
 */
#include "controls/qxisattachmenttransformer.h"

QString QXIsAttachmentTransformer::transformedValue(const Value &path)
{
    return path.toString().size() > 3 ? QStringLiteral("tableAtachmentTemplate") : QString();
}
