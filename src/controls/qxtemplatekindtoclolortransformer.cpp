/*
 * Picks a fixed colour by the integer in the value: translucent for 1 and 2, fully clear
 * otherwise.
 */
#include "controls/qxtemplatekindtoclolortransformer.h"

QColor QXTemplateKindToClolorTransformer::transformedValue(const Value &kind)
{
    switch (kind.integerValue()) {
    case 1:
        return QColor::fromRgbF(1.0f, 0.3f, 0.3f, 0.75f);
    case 2:
        return QColor::fromRgbF(0.294f, 0.98f, 0.431f, 0.75f);
    default:
        return QColor(Qt::transparent);
    }
}
