#include "model/file.h"

File::File()
{
    static const Template defaults = makeTemplate({
        {"fileBool", Value::Kind::Bool, "", 0},
        {"fileTitle", Value::Kind::Text, ""},
        {"filePath", Value::Kind::Text, ""},
        {"fileNote", Value::Kind::Text, ""},
        {"misc1", Value::Kind::Text, ""},
        {"misc2", Value::Kind::Text, ""},
        {"misc3", Value::Kind::Text, ""},
        {"misc4", Value::Kind::Text, ""},
        {"misc5", Value::Kind::Text, ""},
    });
    applyTemplate(defaults);
}
