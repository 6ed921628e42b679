/*
 * Maps an amount to an image name, testing null before the sign so that a missing amount never
 * gets a coloured image.
 */
#include "controls/qxitemtoinfocolortransformer.h"

QString QXItemToInfoColorTransformer::transformedValue(const Value &amount)
{
    if (amount.isNull())
        return QString();
    return float(amount.floatValue()) < 0.0f ? QStringLiteral("tableRedBIGImage")
                                             : QStringLiteral("tableGreenBIGImage");
}
