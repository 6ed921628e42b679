#include "controls/qxitemtokindcolortransfomer.h"

QString QXItemToKindColorTransfomer::transformedValue(const Value &amount, bool hideUgliness)
{
    if (hideUgliness)
        return QStringLiteral("tableBlankImage");
    if (amount.isNull())
        return QString();
    // NaN compares false, so it lands with 0 and above.
    return float(amount.floatValue()) < 0.0f ? QStringLiteral("tableRedImage")
                                             : QStringLiteral("tableGreenImage");
}
