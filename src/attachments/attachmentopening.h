#pragma once

#include <QString>

// Showing a stored file in the file manager and opening it with its program. Both act only on a
// file or folder inside a documents folder of this installation and tell the user when the file
// is gone or lies elsewhere; an empty path does nothing. The desktop is reached through the
// installed Workspace.
namespace AttachmentOpening {

// Asks the file manager (the desktop's FileManager1 service) to show the file selected; when
// the service is missing, fails or gives no answer within 3 seconds, the file's folder is opened
// instead. Returns at once; false when the file is missing (after the alert).
bool reveal(const QString &path);
// Opens the file with the desktop's program for it; false after an alert when it is missing or
// the desktop refused.
bool open(const QString &path);

} // namespace AttachmentOpening
