/*
 * Yields the single character U+2030, per mille rather than percent, when the flag reads as true.
 */
#include "controls/qxitemtopercenttransformer.h"

QString QXItemToPercentTransformer::transformedValue(const Value &flag)
{
    return flag.boolValue() ? QString(QChar(0x2030)) : QString();
}
