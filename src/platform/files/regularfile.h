#pragma once
// Reading and replacing files that may be anything at all: a FIFO, a device,
// a directory, or a symlink to one of them. Only regular files are read, and
// only up to a bound; opening never blocks.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace platform {

// Opens `file` (its name already set) for reading when it is a regular file,
// following symlinks. False for anything else, which is not read at all.
bool openRegularFile(QFile& file);

// The whole content of a regular file of at most `maxBytes` bytes; nothing
// when it is missing, not a regular file, larger, or cannot be read.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);

// True when a new file may be renamed over `path`: nothing is there yet, or
// it is a regular file. A symlink (to anything, or to nothing) is never
// written through, and neither it nor a device, FIFO or directory is
// replaced.
bool mayReplaceFile(const QString& path);

} // namespace platform
