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
} // namespace

KissDeviceSource::KissDeviceSource(QString path, QObject* parent)
    : KissSource(parent), path_(std::move(path)) {
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &KissDeviceSource::attempt);
}

void KissDeviceSource::retryLater(const QString& message) {
    emit status(QStringLiteral("KISS: ") + message);
    retryTimer_.start(retryMs_);
}

QString KissDeviceSource::retryText() const {
    return QString::number(retryMs_ / 1000.0, 'g', 3) + QStringLiteral(" s");
}

KissDeviceSource::~KissDeviceSource() {
    closeDevice();
}

void KissDeviceSource::start() {
    attempt();
}

void KissDeviceSource::attempt() {
    const QByteArray path = QFile::encodeName(path_);
    fd_ = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        ++failures_;
        retryLater(QStringLiteral("cannot open %1 (%2); trying again in %3 (attempt %4)")
                       .arg(path_, errorText(errno), retryText())
                       .arg(failures_));
        return;
    }
    // Raw bytes: no echo, no line editing, no CR/LF translation.
    termios tio{};
    if (::isatty(fd_) && ::tcgetattr(fd_, &tio) == 0) {
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
    failures_ = 0;
    restartStream();
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &KissDeviceSource::readAvailable);
    emit status(QStringLiteral("KISS: reading %1").arg(path_));
}

void KissDeviceSource::readAvailable() {
    char buffer[4096];
    for (;;) {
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
        closeDevice();
        restartStream();
        retryLater(
            QStringLiteral("lost %1 (%2); opening it again in %3").arg(path_, why, retryText()));
        return;
    }
}

void KissDeviceSource::closeDevice() {
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace packethost::kiss
