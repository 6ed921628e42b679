/*
 * Joins two text properties with a single space, which stays even when one of them is empty.
 */
#include "controls/qxtemplatetaxamounttransformer.h"

QString QXTemplateTaxAmountTransformer::transformedValue(const Properties *properties)
{
    if (!properties)
        return QString();
    return properties->text(QStringLiteral("accountNumber")) + QLatin1Char(' ') +
           properties->text(QStringLiteral("account"));
}
