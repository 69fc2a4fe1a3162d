#pragma once
// Replacing a file's content at once or not at all.
#include <QByteArray>
#include <QString>

namespace platform {

// Writes the bytes to a new file beside `path` and renames it over `path`;
// on any failure the earlier file stays as it was. True when it is in place.
// A symlink is written through to its regular file; anything that is not a
// regular file (a device, FIFO, directory, or a symlink to one) is left alone
// and the write fails.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace platform
