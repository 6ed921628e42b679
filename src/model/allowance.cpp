/*
 * Gives a new depreciation asset its starting values, with amounts at 0 and texts empty, from one
 * table shared by the instances.
 */
#include "model/allowance.h"
#include "model/recordkeys.h"

Allowance::Allowance()
{
    // The lists are joined with +, which keeps the rows in the order written. The type name
    // QList<Default> has to be repeated for each part, because a bare braced list cannot be an
    // operand of +.
    static const Template defaults = makeTemplate(
        QList<Default>{
            {AllowanceKey::sumEinnahme, Value::Kind::Float, "", 0}, {AllowanceKey::sumAusgabe, Value::Kind::Float, "", 0},
            {AllowanceKey::taxRate, Value::Kind::Float, "", 0},     {AllowanceKey::taxAmount, Value::Kind::Float, "", 0},
            {AllowanceKey::nummer, Value::Kind::Float, "", 0},      {AllowanceKey::vorfall, Value::Kind::Text, ""},
            {AllowanceKey::titel, Value::Kind::Text, ""},           {AllowanceKey::konto, Value::Kind::Text, ""},
            {AllowanceKey::beleg, Value::Kind::Text, ""},           {AllowanceKey::comment, Value::Kind::Text, ""},
            {AllowanceKey::dateCreated, Value::Kind::Date},         {AllowanceKey::endDate, Value::Kind::Date},
            {AllowanceKey::sumComplete, Value::Kind::Float, "", 0}, {AllowanceKey::sumPerYear, Value::Kind::Float, "", 0},
            {AllowanceKey::creationYear, Value::Kind::Text, ""},    {AllowanceKey::dueYear, Value::Kind::Text, ""},
            {AllowanceKey::duePeriod, Value::Kind::Text, ""},       {AllowanceKey::UUID, Value::Kind::Text, ""},
            {AllowanceKey::parentUUID, Value::Kind::Text, ""},
        } +
        numbered("misc", 9, Value::Kind::Text) +
        QList<Default>{
            {AllowanceKey::templateTitle, Value::Kind::Text, ""},
        } +
        numbered("float", 5, Value::Kind::Float) +
        QList<Default>{
            {AllowanceKey::dauerTag, Value::Kind::Integer, "", 0},
        });
    // The table only supplies starting values; changing a default here affects assets created
    // through this constructor, not those made through emptyMaker.
    applyTemplate(defaults);
}
