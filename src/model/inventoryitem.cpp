#include "model/inventoryitem.h"

InventoryItem::InventoryItem()
{
    static const Template defaults = makeTemplate({
        {"netto", Value::Kind::Float, "", 0},
        {"brutto", Value::Kind::Float, "", 0},
        {"title", Value::Kind::Text, ""},
        {"comment", Value::Kind::Text, ""},
        {"category", Value::Kind::Text, ""},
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
    });
    applyTemplate(defaults);
}
