#include "packethost/recorder.h"

#include "packethost/recordform.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace packethost {

namespace {
constexpr int kFinishWaitMs = 1000;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

Recorder::~Recorder() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool Recorder::open(const QString& path, QString* error) {
    path_ = path;
    const QByteArray name = QFile::encodeName(path);
    fd_ = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        fd_ = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        *error = QStringLiteral("cannot record to %1: %2").arg(path, systemError(errno));
        return false;
    }
    regular_ = S_ISREG(st.st_mode);
    // A FIFO without a reader, or a slow one, must not stop the host.
    if (!regular_)
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    if (regular_ && st.st_size > 0) {
        const QByteArray signature = QByteArray(kRecordSignature) + '\n';
        QByteArray head(signature.size(), '\0');
        char last = '\n';
        if (::pread(fd_, head.data(), head.size(), 0) != head.size() || head != signature) {
            *error = QStringLiteral("cannot record to %1: it holds something other than a "
                                    "packet-host recording")
                         .arg(path);
            return false;
        }
        // A record cut off by a crash is ended, so the next one starts on a line of its own.
        if (::pread(fd_, &last, 1, st.st_size - 1) == 1 && last != '\n')
            write("\n");
        return true;
    }
    needSignature_ = true;
    writeSignature();
    return true;
}

void Recorder::writeSignature() {
    if (write(QByteArray(kRecordSignature) + '\n'))
        needSignature_ = false;
}

void Recorder::append(QByteArrayView update) {
    if (fd_ < 0)
        return;
    // Without its signature the file would replay as a plain log.
    if (needSignature_)
        writeSignature();
    if (!needSignature_)
        write(encodeRecord(update));
}

bool Recorder::write(QByteArrayView bytes) {
    const off_t before = regular_ ? ::lseek(fd_, 0, SEEK_END) : -1;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A record begun in a FIFO is finished, so that the next one starts
        // on a line of its own; a full FIFO gets a short wait for its reader.
        pollfd writable{fd_, POLLOUT, 0};
        if (n < 0 && errno == EAGAIN && done > 0 && ::poll(&writable, 1, kFinishWaitMs) > 0)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            if (before >= 0 && done > 0 && ::ftruncate(fd_, before) != 0) {
                // Left as it is: the replay skips the damaged record.
            }
            if (failed_++ == 0)
                emit status(QStringLiteral("cannot write the recording %1 (%2); updates that "
                                           "cannot be written are left out of it")
                                .arg(path_, systemError(error)));
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace packethost
