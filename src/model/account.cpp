/*
 * Gives a new account its starting values: a table of keys, kinds and defaults is built once and
 * applied to the record under construction.
 */
#include "model/account.h"
#include "model/recordkeys.h"

Account::Account()
{
    // Being static, the table is built when the first account is created and shared by later ones.
    // Text rows carry their default in the third place, number and flag rows in the fourth, and
    // the date row names none.
    static const Template defaults = makeTemplate(QList<Default>{
                                                      {AccountKey::number, Value::Kind::Text, "Nummer"},
                                                      {AccountKey::title, Value::Kind::Text, "Bezeichnung"},
                                                      {AccountKey::date, Value::Kind::Date},
                                                      {AccountKey::image, Value::Kind::Text, ""},
                                                  } +
                                                  numbered("misc", 5, Value::Kind::Text) +
                                                  QList<Default>{
                                                      {AccountKey::taxBOOL, Value::Kind::Bool, "", 0},
                                                      {AccountKey::taxTag, Value::Kind::Integer, "", 0},
                                                      {AccountKey::datevBOOL, Value::Kind::Bool, "", 0},
                                                      {AccountKey::datevContaAccount, Value::Kind::Text, ""},
                                                      {AccountKey::datevBookingKey, Value::Kind::Text, ""},
                                                      {AccountKey::itemKind, Value::Kind::Integer, "", 1},
                                                  });
    // Runs only in this constructor; the one taking Empty skips it and sets none of these
    // defaults.
    applyTemplate(defaults);
}
