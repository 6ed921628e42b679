#include "model/group.h"

Group::Group()
{
    static const Template defaults = makeTemplate({
        {"title", Value::Kind::Text, "Neue Kategorie"},
        {"date", Value::Kind::Date},
        {"image", Value::Kind::Text, ""},
        {"misc1", Value::Kind::Text, ""},
        {"misc2", Value::Kind::Text, ""},
        {"misc3", Value::Kind::Text, ""},
        {"misc4", Value::Kind::Text, ""},
        {"misc5", Value::Kind::Text, ""},
    });
    applyTemplate(defaults);
}
