/*
 * Gives a new attachment its starting values: flag off, and title, path and note empty.
 */
#include "model/file.h"
#include "model/recordkeys.h"

File::File()
{
    static const Template defaults = makeTemplate(QList<Default>{
                                                      {FileKey::fileBool, Value::Kind::Bool, "", 0},
                                                      {FileKey::fileTitle, Value::Kind::Text, ""},
                                                      {FileKey::filePath, Value::Kind::Text, ""},
                                                      {FileKey::fileNote, Value::Kind::Text, ""},
                                                  } +
                                                  numbered("misc", 5, Value::Kind::Text));
    // Attachments created through the Empty constructor do not pass here and so get none of these
    // values.
    applyTemplate(defaults);
}
