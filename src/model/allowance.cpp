#include "model/allowance.h"

Allowance::Allowance()
{
    static const Template defaults = makeTemplate(
        QList<Default>{
            {"sumEinnahme", Value::Kind::Float, "", 0}, {"sumAusgabe", Value::Kind::Float, "", 0},
            {"taxRate", Value::Kind::Float, "", 0},     {"taxAmount", Value::Kind::Float, "", 0},
            {"nummer", Value::Kind::Float, "", 0},      {"vorfall", Value::Kind::Text, ""},
            {"titel", Value::Kind::Text, ""},           {"konto", Value::Kind::Text, ""},
            {"beleg", Value::Kind::Text, ""},           {"comment", Value::Kind::Text, ""},
            {"dateCreated", Value::Kind::Date},         {"endDate", Value::Kind::Date},
            {"sumComplete", Value::Kind::Float, "", 0}, {"sumPerYear", Value::Kind::Float, "", 0},
            {"creationYear", Value::Kind::Text, ""},    {"dueYear", Value::Kind::Text, ""},
            {"duePeriod", Value::Kind::Text, ""},       {"UUID", Value::Kind::Text, ""},
            {"parentUUID", Value::Kind::Text, ""},
        } +
        numbered("misc", 9, Value::Kind::Text) +
        QList<Default>{
            {"templateTitle", Value::Kind::Text, ""},
        } +
        numbered("float", 5, Value::Kind::Float) +
        QList<Default>{
            {"dauerTag", Value::Kind::Integer, "", 0},
        });
    applyTemplate(defaults);
}
