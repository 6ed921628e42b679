#include "model/cashbookitem.h"

CashBookItem::CashBookItem()
{
    static const Template defaults = makeTemplate({
        {"image", Value::Kind::Image, "miniItemGrey"},
        {"sumEinnahme", Value::Kind::Float, "", 0},
        {"sumAusgabe", Value::Kind::Float, "", 0},
        {"taxRate", Value::Kind::Float, "", 0},
        {"taxAmount", Value::Kind::Float, "", 0},
        {"kassenbestand", Value::Kind::Float, "", 0},
        {"nummer", Value::Kind::Float, "", 0},
        {"vorfall", Value::Kind::Text, ""},
        {"konto", Value::Kind::Text, ""},
        {"beleg", Value::Kind::Text, ""},
        {"date", Value::Kind::Date},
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
    });
    applyTemplate(defaults);
}
