#include "platform/files/appendfile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString reason(int error) {
    if (error == ELOOP)
        return QStringLiteral("it is a symbolic link");
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

AppendFile::~AppendFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool AppendFile::open(const QString& path, QString* error) {
    // O_NONBLOCK: opening a FIFO with no reader, or some devices, would wait
    // or fail oddly; they are refused below anyway.
    const int fd = ::open(
        QFile::encodeName(path).constData(),
        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A FIFO without a reader answers ENXIO: it is no file to log to.
        *error = errno == ENXIO ? QStringLiteral("it is not a regular file") : reason(errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("it is not a regular file");
        return false;
    }
    ::fcntl(fd, F_SETFL, O_APPEND); // blocking again, as writes to a file are
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
    return true;
}

bool AppendFile::append(QByteArrayView bytes, QString* error) {
    if (fd_ < 0) {
        *error = QStringLiteral("it is not open");
        return false;
    }
    ssize_t n;
    do
        n = ::write(fd_, bytes.data(), size_t(bytes.size()));
    while (n < 0 && errno == EINTR);
    if (n == bytes.size())
        return true;
    if (n < 0) {
        *error = reason(errno);
        return false;
    }
    // Cut short: the disk took only part. With O_APPEND the offset now ends
    // this record; while the file ends there too, the part is taken back.
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    struct stat st;
    const bool takenBack =
        end >= n && ::fstat(fd_, &st) == 0 && st.st_size == end && ::ftruncate(fd_, end - n) == 0;
    *error = QStringLiteral("only %1 of its %2 bytes could be written%3")
                 .arg(n)
                 .arg(bytes.size())
                 .arg(takenBack ? QString() : QStringLiteral(", and the part stays"));
    return false;
}

} // namespace platform
