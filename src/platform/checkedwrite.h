#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// The one way the program writes a file: whole or not at all. The bytes go into a temporary
// beside the target (".<name>.kolvar-save-XXXXXX", which the next start removes from the data
// folder), are flushed and checked (the device's error and the byte count), synced to the disk,
// and only then renamed over the target. A failure leaves the old file as it was, removes the
// temporary and returns the German reason (see FileErrors).
//
// QSaveFile alone does not do this: Qt 6.4's commit() renames its temporary even when the
// buffered bytes never reached a full disk, so a full disk turned a file into an empty one.
//
// A target that is a symbolic link is written where the link points, as QSaveFile did.
namespace CheckedWrite {

// Who may read the new file.
enum class Mode {
    // A file the user chose in a save panel: a new file gets the user's umask, an existing one
    // keeps its rights.
    Umask,
    // A file the program writes for itself with the user's data or settings: 0600, also when an
    // older file there was readable to others.
    OwnerOnly,
};

// What happens to a file already at the target.
enum class Existing {
    Replace,
    // The file there stays as it is (restricted in Mode::OwnerOnly) and nothing is written; also
    // when one appears while the new one is being written.
    Keep,
};

// Writes into the device as it goes (a stream of many pieces). The writer writes in order,
// without seeking back; it returns false when it failed or was stopped, and the target stays.
using Writer = std::function<bool(QIODevice &)>;

Result<void> write(const QString &path, const QByteArray &bytes, Mode mode = Mode::Umask);
Result<void> write(const QString &path, const Writer &writer, Mode mode = Mode::Umask);

// Copies the file at `from` to `path` in the same way. A source that cannot be read gives its
// reason (to read) and leaves the target alone.
Result<void> copy(const QString &from, const QString &path, Mode mode = Mode::Umask,
                  Existing existing = Existing::Replace);

// The name pattern of the temporary beside `path` (six X replaced by letters and digits).
QString temporaryTemplate(const QString &path);

} // namespace CheckedWrite
