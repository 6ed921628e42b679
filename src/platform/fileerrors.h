#pragma once

#include <QString>

class QFileDevice;

// German words for a failed file operation. Qt's errorString() and strerror() speak English (or
// the C library's language), and an alert must be German whole, so every reason that reaches
// the user is made here.
namespace FileErrors {

// The reason for `error` (an errno value) on `path`. A missing folder, a missing file, no
// permission, a full disk and a read-only medium get their own sentence; anything else
// "Systemfehler <n>".
QString reason(int error, const QString &path);

// The reason for the last failure of `file`. Reads errno, so call it right after the failing
// call; when errno says nothing it judges from Qt's error kind and the path.
QString reason(const QFileDevice &file);

// The same for a path whose operation failed without a device (a rename, a folder made):
// takes errno as it is now.
QString reasonForPath(const QString &path);

} // namespace FileErrors
