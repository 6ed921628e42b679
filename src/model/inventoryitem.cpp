#include "model/inventoryitem.h"

InventoryItem::InventoryItem()
{
    static const Template defaults = makeTemplate(QList<Default>{
                                                      {"netto", Value::Kind::Float, "", 0},
                                                      {"brutto", Value::Kind::Float, "", 0},
                                                      {"title", Value::Kind::Text, ""},
                                                      {"comment", Value::Kind::Text, ""},
                                                      {"category", Value::Kind::Text, ""},
                                                      {"date", Value::Kind::Date},
                                                      {"UUID", Value::Kind::Text, ""},
                                                      {"parentUUID", Value::Kind::Text, ""},
                                                  } +
                                                  numbered("misc", 9, Value::Kind::Text));
    applyTemplate(defaults);
}
