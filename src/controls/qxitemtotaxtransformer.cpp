/*
 * Builds the tax mark in two stages: `taxBool` decides whether there is one, then `taxTag` chooses
 * between a rate read from `taxPerecent` and a fixed word.
 */
#include "controls/qxitemtotaxtransformer.h"

#include "controls/floattoperecentstringtransformer.h"

QString QXItemToTaxTransformer::transformedValue(const Properties *properties)
{
    if (!properties || !properties->boolValue(QStringLiteral("taxBool")))
        return QString();
    switch (properties->integerValue(QStringLiteral("taxTag"))) {
    case 1:
    case 2:
    case 3: {
        const QString rate = FloatToPerecentStringTransformer::plainNumberText(
            properties->value(QStringLiteral("taxPerecent")));
        // A rate text of "19" becomes "(19%)"; an empty one gives no mark, since "(%)" would say
        // nothing.
        return rate.isEmpty() ? QString() : QLatin1Char('(') + rate + QStringLiteral("%)");
    }
    case 4:
        return QStringLiteral("(frei)");
    case 5:
        return QStringLiteral("(nicht)");
    default:
        return QString();
    }
}
