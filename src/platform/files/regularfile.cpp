#include "platform/files/regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool openRegularFile(QFile& file) {
    // O_NONBLOCK: opening a FIFO with no writer, or some devices, would wait.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!openRegularFile(file))
        return std::nullopt;
    // One byte past the bound tells a file that grew beyond it since fstat.
    QByteArray data = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || data.size() > maxBytes)
        return std::nullopt;
    file.close();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

bool mayReplaceFile(const QString& path) {
    // lstat: a symlink, dangling or not, is never followed to make or
    // replace its target somewhere else.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

} // namespace platform
