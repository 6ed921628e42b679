/*
 * Tests only the marker's length, not its content: "123" gives nothing, "1234" the word.
 */
#include "controls/qxiskassenbuchtransformer.h"

QString QXIsKassenbuchTransformer::transformedValue(const Value &marker)
{
    return marker.toString().size() > 3 ? QStringLiteral("Kassenbucheintrag") : QString();
}
