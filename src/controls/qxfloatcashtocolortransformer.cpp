/*
 * Starts from black and lets each positive sum replace the colour.
 */
#include "controls/qxfloatcashtocolortransformer.h"

#include "controls/qxfloattocolortransformer.h"

QColor QXFloatCashToColorTransformer::transformedValue(const Properties *properties)
{
    QColor color(Qt::black);
    if (!properties)
        return color;
    if (float(properties->floatValue(QStringLiteral("sumAusgabe"))) > 0.0f)
        color = QXFloatToColorTransformer::red();
    // Tested last so that it wins: with both sums positive, the entry is green.
    if (float(properties->floatValue(QStringLiteral("sumEinnahme"))) > 0.0f)
        color = QXFloatToColorTransformer::green();
    return color;
}
