/*
 * Gives a new inventory item its starting values from a table shared by the instances, with both
 * amounts at 0.
 */
#include "model/inventoryitem.h"
#include "model/recordkeys.h"

InventoryItem::InventoryItem()
{
    // Initialised once, when the first item is constructed; the language makes this static
    // initialisation safe even with several threads.
    static const Template defaults = makeTemplate(QList<Default>{
                                                      {InventoryItemKey::netto, Value::Kind::Float, "", 0},
                                                      {InventoryItemKey::brutto, Value::Kind::Float, "", 0},
                                                      {InventoryItemKey::title, Value::Kind::Text, ""},
                                                      {InventoryItemKey::comment, Value::Kind::Text, ""},
                                                      {InventoryItemKey::category, Value::Kind::Text, ""},
                                                      {InventoryItemKey::date, Value::Kind::Date},
                                                      {InventoryItemKey::UUID, Value::Kind::Text, ""},
                                                      {InventoryItemKey::parentUUID, Value::Kind::Text, ""},
                                                  } +
                                                  numbered("misc", 9, Value::Kind::Text));
    // Applied to the record being built, so it is the one step here that runs for every item
    // created by this constructor.
    applyTemplate(defaults);
}
