/*
 * The result depends only on what boolValue() makes of the flag.
 */
#include "controls/openitemcolortransformer.h"

QColor OpenItemColorTransformer::transformedValue(const Value &flag)
{
    return flag.boolValue() ? QColor::fromRgbF(0.751f, 0.471f, 0.108f) : QColor(Qt::black);
}
