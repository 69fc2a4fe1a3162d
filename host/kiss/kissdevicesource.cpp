/*
 * Reads a KISS device without blocking and opens it again when it fails. attempt() opens the path,
 * sets a terminal to raw mode and starts a notifier, which calls readAvailable() to pass the bytes
 * to receiveBytes(). A failed open or a lost device takes its wait from the schedule, and the
 * timer started by retryLater() leads back to attempt().
 */
#include "kiss/kissdevicesource.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace packethost::kiss {

namespace {
QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
QString waitText(qint64 ms) {
    return QString::number(ms / 1000.0, 'g', 3) + QStringLiteral(" s");
}
} // namespace

KissDeviceSource::KissDeviceSource(QString path, QObject* parent)
    : KissSource(parent), path_(std::move(path)) {
    setName(QStringLiteral("KISS ") + path_);
    clock_.start();
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &KissDeviceSource::attempt);
}

void KissDeviceSource::retryLater(const RetrySchedule::Next& next, const QString& message,
                                  const QString& stateText) {
    if (next.told) {
        emit status(QStringLiteral("KISS: ") + message);
        setState(SourceState::Lost, stateText);
    }
    retryTimer_.start(int(next.waitMs));
}

KissDeviceSource::~KissDeviceSource() {
    closeDevice();
}

void KissDeviceSource::start() {
    attempt();
}

void KissDeviceSource::attempt() {
    const QByteArray path = QFile::encodeName(path_);
    // O_NONBLOCK lets the read loop stop when no bytes are left instead of holding up the event
    // loop. O_NOCTTY keeps the line from becoming the controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of programs started from here.
    fd_ = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        // Saved at once, because later calls may change errno.
        const int error = errno;
        ++failures_;
        RetrySchedule::Next next = schedule_.failed();
        QString hint;
        // Serial ports belong to the dialout group on Debian; a user outside
        // it is refused until added and logged in again.
        if ((error == EACCES || error == EPERM) && !toldPermission_) {
            // Never cleared, so the hint is given once per source. Setting told below makes it
            // appear even on a try that the schedule keeps silent.
            toldPermission_ = true;
            next.told = true;
            hint = QStringLiteral(": your user may not open it; add it to the dialout group "
                                  "(sudo adduser $USER dialout) and log in again");
        }
        retryLater(next,
                   QStringLiteral("cannot open %1 (%2)%3; trying again in %4 (attempt %5)")
                       .arg(path_, errorText(error), hint, waitText(next.waitMs))
                       .arg(failures_),
                   QStringLiteral("cannot open it (%1)%2; trying again in %3")
                       .arg(errorText(error), hint, waitText(next.waitMs)));
        return;
    }
    // Raw bytes: no echo, no line editing, no CR/LF translation.
    termios tio{};
    // A path that is not a terminal skips these settings and is read as it is.
    if (::isatty(fd_) && ::tcgetattr(fd_, &tio) == 0) {
        ::cfmakeraw(&tio);
        // CLOCAL ignores the modem control lines, so a cable without carrier detect still works;
        // CREAD turns the receiver on.
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
    failures_ = 0;
    schedule_.connected(clock_.elapsed());
    // The deframer starts over before the notifier can deliver the first bytes of this opening.
    restartStream();
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &KissDeviceSource::readAvailable);
    emit status(QStringLiteral("KISS: reading %1").arg(path_));
    setState(SourceState::Up, QStringLiteral("reading"));
}

void KissDeviceSource::readAvailable() {
    char buffer[4096];
    for (;;) {
        // Reads until nothing is waiting, so one activation may pass on several buffers.
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            receiveBytes(QByteArrayView(buffer, n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // End of file, or EIO once the other end of a pty has gone.
        const QString why = n == 0 ? QStringLiteral("end of file") : errorText(errno);
        // Comes after the reason is worked out, since closing may change errno.
        closeDevice();
        // A frame cut off by the loss is reported as skipped, ahead of the line about the loss.
        restartStream();
        const RetrySchedule::Next next = schedule_.lost(clock_.elapsed());
        retryLater(
            next,
            QStringLiteral("lost %1 (%2); opening it again in %3")
                .arg(path_, why, waitText(next.waitMs)),
            QStringLiteral("lost it (%1); opening it again in %2").arg(why, waitText(next.waitMs)));
        return;
    }
}

void KissDeviceSource::closeDevice() {
    // The notifier goes before the descriptor is closed, or it would watch a number that the
    // system may give to another file.
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    // Makes isOpen() false and a second call, such as the destructor's, do nothing.
    fd_ = -1;
}

} // namespace packethost::kiss
