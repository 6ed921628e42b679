#include "model/allowance.h"

Allowance::Allowance()
{
    static const Template defaults = makeTemplate({
        {"sumEinnahme", Value::Kind::Float, "", 0},
        {"sumAusgabe", Value::Kind::Float, "", 0},
        {"taxRate", Value::Kind::Float, "", 0},
        {"taxAmount", Value::Kind::Float, "", 0},
        {"nummer", Value::Kind::Float, "", 0},
        {"vorfall", Value::Kind::Text, ""},
        {"titel", Value::Kind::Text, ""},
        {"konto", Value::Kind::Text, ""},
        {"beleg", Value::Kind::Text, ""},
        {"comment", Value::Kind::Text, ""},
        {"dateCreated", Value::Kind::Date},
        {"endDate", Value::Kind::Date},
        {"sumComplete", Value::Kind::Float, "", 0},
        {"sumPerYear", Value::Kind::Float, "", 0},
        {"creationYear", Value::Kind::Text, ""},
        {"dueYear", Value::Kind::Text, ""},
        {"duePeriod", Value::Kind::Text, ""},
        {"UUID", Value::Kind::Text, ""},
        {"parentUUID", Value::Kind::Text, ""},
        {"misc1", Value::Kind::Text, ""},
        {"misc2", Value::Kind::Text, ""},
        {"misc3", Value::Kind::Text, ""},
        {"misc4", Value::Kind::Text, ""},
        {"misc5", Value::Kind::Text, ""},
        {"misc6", Value::Kind::Text, ""},
        {"misc7", Value::Kind::Text, ""},
        {"misc8", Value::Kind::Text, ""},
        {"misc9", Value::Kind::Text, ""},
        {"templateTitle", Value::Kind::Text, ""},
        {"float1", Value::Kind::Float, "", },
        {"float2", Value::Kind::Float, "", },
        {"float3", Value::Kind::Float, "", },
        {"float4", Value::Kind::Float, "", },
        {"float5", Value::Kind::Float, "", },
        {"dauerTag", Value::Kind::Integer, "", 0},
    });
    applyTemplate(defaults);
}
