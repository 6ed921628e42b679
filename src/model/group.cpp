/*
 * Gives a new category its starting values, with a placeholder title and, unlike Cashbook, an
 * image of kind Text.
 */
#include "model/group.h"
#include "model/recordkeys.h"

Group::Group()
{
    static const Template defaults =
        makeTemplate(QList<Default>{
                         {GroupKey::title, Value::Kind::Text, "Neue Kategorie"},
                         {GroupKey::date, Value::Kind::Date},
                         {GroupKey::image, Value::Kind::Text, ""},
                     } +
                     numbered("misc", 5, Value::Kind::Text));
    applyTemplate(defaults);
}
