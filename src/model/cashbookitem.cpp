#include "model/cashbookitem.h"

CashBookItem::CashBookItem()
{
    static const Template defaults = makeTemplate(QList<Default>{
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
                                                  } +
                                                  numbered("misc", 9, Value::Kind::Text) +
                                                  QList<Default>{
                                                      {"templateTitle", Value::Kind::Text, ""},
                                                  });
    applyTemplate(defaults);
}
