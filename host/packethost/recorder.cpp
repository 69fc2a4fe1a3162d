#include "packethost/recorder.h"

#include "packethost/recordform.h"
#include "packethost/serialranges.h"

#include <QDeadlineTimer>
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

// Waits up to kFinishWaitMs for room in a FIFO; a signal does not cut the wait short.
bool waitWritable(int fd) {
    QDeadlineTimer deadline(kFinishWaitMs);
    for (;;) {
        pollfd writable{fd, POLLOUT, 0};
        const int n = ::poll(&writable, 1, int(deadline.remainingTime()));
        if (n >= 0 || errno != EINTR || deadline.hasExpired())
            return n > 0;
    }
}
} // namespace

Recorder::~Recorder() {
    close();
}

void Recorder::close() {
    if (fd_ < 0)
        return;
    if (regular_)
        ::fdatasync(fd_);
    ::close(fd_);
    fd_ = -1;
    if (missed_ > 0)
        tellGap(QStringLiteral("the recording %1 ends").arg(path_));
}

bool Recorder::open(const QString& path, QString* error) {
    path_ = path;
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW: a link is refused, so nothing is written, or made, where it points.
    const int flags = O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    fd_ = ::open(name.constData(), O_RDWR | flags, 0644);
    if (fd_ < 0 && errno != ELOOP)
        fd_ = ::open(name.constData(), O_WRONLY | flags, 0644);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        const QString why =
            errno == ELOOP ? QStringLiteral("it is a symbolic link") : systemError(errno);
        *error = QStringLiteral("cannot record to %1: %2").arg(path, why);
        return false;
    }
    regular_ = S_ISREG(st.st_mode);
    // A FIFO without a reader, or a slow one, must not stop the host.
    if (!regular_)
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    int failure = 0;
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
        if (::pread(fd_, &last, 1, st.st_size - 1) == 1 && last != '\n' && !write("\n", &failure))
            failed(failure, 0);
        return true;
    }
    needSignature_ = true;
    if (!writeSignature(&failure))
        failed(failure, 0);
    return true;
}

bool Recorder::writeSignature(int* error) {
    if (write(QByteArray(kRecordSignature) + '\n', error))
        needSignature_ = false;
    return !needSignature_;
}

void Recorder::append(QByteArrayView update) {
    if (fd_ < 0)
        return;
    ++serial_;
    int error = 0;
    // Without its signature the file would replay as a plain log.
    if ((needSignature_ && !writeSignature(&error)) || !write(encodeRecord(update), &error)) {
        failed(error, serial_);
        return;
    }
    if (failing_) {
        failing_ = false;
        if (failureTold_)
            tellGap(QStringLiteral("recording to %1 again").arg(path_));
    } else if (missed_ > 0 && sinceTold_.elapsed() >= reportIntervalMs_) {
        // Lost while failure lines were held back.
        tellGap(QStringLiteral("recording to %1 again").arg(path_));
    }
}

void Recorder::failed(int error, quint64 serial) {
    ++failed_;
    if (serial > 0) {
        ++missed_;
        if (!missedRanges_.isEmpty() && missedRanges_.last().second + 1 == serial)
            missedRanges_.last().second = serial;
        else
            missedRanges_.append({serial, serial});
    }
    if (failing_)
        return;
    failing_ = true;
    // Writing worked in between, so this is a new failure and is told at
    // once; only a FIFO whose reader keeps falling behind, which fills and
    // drains at every few updates, is told at most once an interval.
    const bool soon = sinceTold_.isValid() && sinceTold_.elapsed() < reportIntervalMs_;
    failureTold_ = !soon || (error != EAGAIN && error != EWOULDBLOCK);
    if (!failureTold_)
        return;
    sinceTold_.start();
    emit status(QStringLiteral("cannot write the recording %1 (%2); updates that cannot be "
                               "written are left out of it")
                    .arg(path_, systemError(error)));
}

void Recorder::tellGap(const QString& what) {
    emit status(missed_ == 0 ? what + QStringLiteral("; no update was left out")
                             : QStringLiteral("%1; %2 update(s) were left out of it: serials %3")
                                   .arg(what)
                                   .arg(missed_)
                                   .arg(serialRanges(missedRanges_)));
    missed_ = 0;
    missedRanges_.clear();
}

bool Recorder::write(QByteArrayView bytes, int* error) {
    const off_t before = regular_ ? ::lseek(fd_, 0, SEEK_END) : -1;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        *error = n < 0 ? errno : ENOSPC;
        // A record begun in a FIFO is finished, so that the next one starts
        // on a line of its own; a full FIFO gets a short wait for its reader.
        if (*error == EAGAIN && done > 0 && waitWritable(fd_))
            continue;
        if (before >= 0 && done > 0 && ::ftruncate(fd_, before) != 0) {
            // Left as it is: the replay skips the damaged record.
        }
        return false;
    }
    return true;
}

} // namespace packethost
