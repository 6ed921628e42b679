#pragma once

#include "platform/record.h"

#include <QString>

// What the menu commands of the program share: the one-button alerts and the file panels.
namespace CommandSupport {

// "Fehler!" with the text as it is.
void showError(const QString &text);
// "Hinweis!" with the text when there is no record to work on; true when the command must stop.
bool refuseWithoutSelection(const RecordPtr &record, const char *text);
// The save panel for one file type; empty when cancelled.
QString savePath(const char *title, const QString &extension, const QString &proposedName);
// The open panel for one file type; empty when cancelled.
QString openPath(const char *title, const QString &extension);

} // namespace CommandSupport
