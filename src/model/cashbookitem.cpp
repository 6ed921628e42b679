/*
 * Gives a new cash-book entry its starting values from a table that is built on first use and then
 * applied to later entries too.
 */
#include "model/cashbookitem.h"
#include "model/recordkeys.h"

CashBookItem::CashBookItem()
{
    // The kind decides which place of a row holds the default: the image and text rows use the
    // third, the amounts the fourth. An example is taxRate, which starts at 0 with an unused empty
    // text before it. The date row leaves both out.
    static const Template defaults = makeTemplate(QList<Default>{
                                                      {CashBookItemKey::image, Value::Kind::Image, "miniItemGrey"},
                                                      {CashBookItemKey::sumEinnahme, Value::Kind::Float, "", 0},
                                                      {CashBookItemKey::sumAusgabe, Value::Kind::Float, "", 0},
                                                      {CashBookItemKey::taxRate, Value::Kind::Float, "", 0},
                                                      {CashBookItemKey::taxAmount, Value::Kind::Float, "", 0},
                                                      {CashBookItemKey::kassenbestand, Value::Kind::Float, "", 0},
                                                      {CashBookItemKey::nummer, Value::Kind::Float, "", 0},
                                                      {CashBookItemKey::vorfall, Value::Kind::Text, ""},
                                                      {CashBookItemKey::konto, Value::Kind::Text, ""},
                                                      {CashBookItemKey::beleg, Value::Kind::Text, ""},
                                                      {CashBookItemKey::date, Value::Kind::Date},
                                                      {CashBookItemKey::UUID, Value::Kind::Text, ""},
                                                      {CashBookItemKey::parentUUID, Value::Kind::Text, ""},
                                                  } +
                                                  numbered("misc", 9, Value::Kind::Text) +
                                                  QList<Default>{
                                                      {CashBookItemKey::templateTitle, Value::Kind::Text, ""},
                                                  });
    // Has to stay in this constructor: emptyMaker goes through the Empty one, whose body is blank,
    // so records made that way do not receive the rows above.
    applyTemplate(defaults);
}
