#pragma once

#include <QString>

class QFileDevice;

// German words for a failed file operation. Qt's errorString() and strerror() speak English (or
// the C library's language), and an alert must be German whole, so every reason that reaches
// the user is made here.
namespace FileErrors {

// What failed: a missing permission is one to read or one to write.
enum class Access { Write, Read };

// The reason for `error` (an errno value) on `path`. A missing folder, a missing file, no
// permission (to read or to write, by `access`), a full disk and a read-only medium get their
// own sentence; anything else "Systemfehler <n>".
QString reason(int error, const QString &path, Access access = Access::Write);

// The reason for the last failure of `file`. Reads errno, so call it right after the failing
// call; when errno says nothing it judges from Qt's error kind and the path. A file open for
// reading only counts as read whatever `access` says.
QString reason(const QFileDevice &file, Access access = Access::Write);

// The same for a path whose operation failed without a device (a rename, a folder made):
// takes errno as it is now.
QString reasonForPath(const QString &path);

} // namespace FileErrors
