#pragma once
// A file that records are appended to, by several processes at once: each
// record is one write() on a descriptor opened with O_APPEND, so records of
// different writers never interleave.
#include <QByteArrayView>
#include <QString>

namespace platform {

class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens or creates the file. Only a regular file is taken: a symlink,
    // dangling or not, is never followed, and a FIFO, device or directory is
    // never written. False, with the reason in *error, when it is not taken.
    bool open(const QString& path, QString* error);
    bool isOpen() const { return fd_ >= 0; }

    // Appends the bytes as one write(). A write cut short (a full disk) is
    // taken back when nothing was appended after it, so that the file holds
    // whole records only. False, with the reason in *error, when the bytes
    // are not all in the file.
    bool append(QByteArrayView bytes, QString* error);

private:
    int fd_ = -1;
};

} // namespace platform
