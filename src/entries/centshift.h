#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class Item;

// Amounts are kept as single-precision floats, as the database format holds them. From 131.072 on
// a float no longer holds every cent, so such an amount may be stored a cent off what was typed
// or read. Storing stays allowed; these helpers find the shift and name it.
namespace CentShift {

// The float a typed or read amount is stored as, when it lists other cents than the amount
// itself; nothing when it lists the same.
std::optional<float> storedIfShifted(double amount);

// The line under the entry window's sum for the sum field's text: "Gespeichert wird 150.000,02 €:
// …"; empty when the text is stored as typed or is no number.
QString noteForSum(const QString &sumText);

// One amount of an import file that was stored a cent off.
struct Row
{
    QString label; // "Zeile 5", or the entry's title quoted
    double read;
    float stored;
};

// The amounts a preview import read for the entries it stores a cent off, by entry.
using Sources = QHash<const Item *, double>;
// Keeps `read` for `item` when it is stored a cent off; `sources` may be null.
void noteRead(Sources *sources, const Item &item, double read);

// "Zeile 5: 150.000,01 → 150.000,02"
QString rowText(const Row &row);
// The "Hinweis!" text after an import that stored amounts a cent off, naming up to ten of them.
QString importHint(const QList<Row> &rows);

} // namespace CentShift
