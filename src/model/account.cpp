#include "model/account.h"

Account::Account()
{
    static const Template defaults = makeTemplate(QList<Default>{
                                                      {"number", Value::Kind::Text, "Nummer"},
                                                      {"title", Value::Kind::Text, "Bezeichnung"},
                                                      {"date", Value::Kind::Date},
                                                      {"image", Value::Kind::Text, ""},
                                                  } +
                                                  numbered("misc", 5, Value::Kind::Text) +
                                                  QList<Default>{
                                                      {"taxBOOL", Value::Kind::Bool, "", 0},
                                                      {"taxTag", Value::Kind::Integer, "", 0},
                                                      {"datevBOOL", Value::Kind::Bool, "", 0},
                                                      {"datevContaAccount", Value::Kind::Text, ""},
                                                      {"datevBookingKey", Value::Kind::Text, ""},
                                                      {"itemKind", Value::Kind::Integer, "", 1},
                                                  });
    applyTemplate(defaults);
}
