#include "model/file.h"

File::File()
{
    static const Template defaults = makeTemplate(QList<Default>{
                                                      {"fileBool", Value::Kind::Bool, "", 0},
                                                      {"fileTitle", Value::Kind::Text, ""},
                                                      {"filePath", Value::Kind::Text, ""},
                                                      {"fileNote", Value::Kind::Text, ""},
                                                  } +
                                                  numbered("misc", 5, Value::Kind::Text));
    applyTemplate(defaults);
}
