#include "packethost/linesources.h"

#include "packethost/pacer.h"

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace packethost {

ReplaySource::ReplaySource(QList<QByteArray> lines, double rate, bool loop, QObject* parent)
    : MonitorSource(parent), lines_(std::move(lines)), loop_(loop),
      interval_(Pacer::intervalFor(rate)) {
    pacer_ = new Pacer(
        [this]() -> std::optional<int> {
            if (next_ >= lines_.size()) {
                if (!loop_ || lines_.isEmpty())
                    return std::nullopt;
                next_ = 0;
            }
            emit update(lines_.at(next_++) + '\r');
            return interval_;
        },
        this);
    connect(pacer_, &Pacer::done, this, &MonitorSource::finished);
}

ReplaySource* ReplaySource::fromFile(const QString& path, double rate, bool loop, QString* error,
                                     QObject* parent) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return nullptr;
    }
    LineSplitter splitter;
    QList<QByteArray> lines;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(65536);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError) {
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
            return nullptr;
        }
        lines += splitter.feed(chunk);
    }
    lines += splitter.finish();
    return new ReplaySource(std::move(lines), rate, loop, parent);
}

void ReplaySource::start() {
    pacer_->start();
}

StdinSource::StdinSource(QObject* parent) : MonitorSource(parent) {}

void StdinSource::start() {
    if (::fcntl(STDIN_FILENO, F_GETFD) == -1) {
        // No standard input at all.
        QMetaObject::invokeMethod(this, &StdinSource::end, Qt::QueuedConnection);
        return;
    }
    notifier_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StdinSource::readSome);
}

void StdinSource::readSome() {
    char buffer[65536];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        end();
        return;
    }
    for (const QByteArray& line : splitter_.feed(QByteArrayView(buffer, n)))
        emit update(line + '\r');
}

void StdinSource::end() {
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    for (const QByteArray& line : splitter_.finish())
        emit update(line + '\r');
    emit finished();
}

} // namespace packethost
