#pragma once
// Replacing a file's content at once or not at all.
#include <QByteArray>
#include <QString>

namespace platform {

// Writes the bytes to a new file beside `path` and renames it over `path`;
// on any failure the earlier file stays as it was. True when it is in place.
// Anything that is not a regular file (a symlink, dangling or not, a device,
// FIFO or directory) is left alone and the write fails.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace platform
