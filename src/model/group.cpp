#include "model/group.h"

Group::Group()
{
    static const Template defaults =
        makeTemplate(QList<Default>{
                         {"title", Value::Kind::Text, "Neue Kategorie"},
                         {"date", Value::Kind::Date},
                         {"image", Value::Kind::Text, ""},
                     } +
                     numbered("misc", 5, Value::Kind::Text));
    applyTemplate(defaults);
}
