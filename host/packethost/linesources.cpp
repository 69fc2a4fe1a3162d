/*
 * Turns lines into monitor updates, from a log at a set pace or from standard input as it arrives.
 * For a log, the pacer calls step(), which pulls a line from the reader and answers with the delay
 * to the next step; when the reader has nothing yet the pacer pauses until moreToRead. Standard
 * input is driven by a socket notifier instead. Both put back the CR that line splitting removed,
 * and both set the state to Ended before they emit finished().
 */
#include "packethost/linesources.h"

#include "packethost/pacer.h"
#include "packethost/recordform.h"

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace packethost {

ReplaySource::ReplaySource(LogReader* reader, double rate, QObject* parent)
    : MonitorSource(parent), reader_(reader), interval_(Pacer::intervalFor(rate)) {
    // The reader is made without a parent in fromFile(), which deletes it if it cannot be opened;
    // from here on this source owns it.
    reader_->setParent(this);
    // What step() returns steers the pacer: a delay, kPaused to wait for resume(), or nullopt,
    // which leads to done.
    pacer_ = new Pacer([this] { return step(); }, this);
    connect(pacer_, &Pacer::done, this, [this] {
        if (!reader_->error().isEmpty())
            emit status(reader_->error());
        setState(SourceState::Ended, reader_->error().isEmpty()
                                         ? QStringLiteral("the log has ended")
                                         : reader_->error());
        emit finished();
    });
    connect(reader_, &LogReader::moreToRead, pacer_, &Pacer::resume);
}

ReplaySource* ReplaySource::fromFile(const QString& path, double rate, LogReader::Mode mode,
                                     QString* error, QObject* parent) {
    auto* reader = new LogReader(path, mode);
    if (!reader->open(error)) {
        delete reader;
        return nullptr;
    }
    auto* source = new ReplaySource(reader, rate, parent);
    source->setName(QStringLiteral("replay of ") + path);
    return source;
}

void ReplaySource::start() {
    setState(SourceState::Up, QStringLiteral("replaying"));
    pacer_->start();
}

// Holding is kept apart from kPaused: the hold follows the clients, while the pause waits for the
// reader.
void ReplaySource::pause() {
    pacer_->setHeld(true);
}

void ReplaySource::resume() {
    pacer_->setHeld(false);
}

namespace {
// A record escapes each byte in at most two, so an update of the limit
// fits a line of twice that; a longer line is no record of ours.
constexpr qsizetype kMaxRecordLine = 2 * kMaxUpdateBytes;
} // namespace

std::optional<int> ReplaySource::step() {
    for (;;) {
        QByteArray line;
        const LogReader::Result result = reader_->next(&line);
        // One call of next() can pass over several overlong lines. If the reader's count went from
        // 2 to 5, three reports go out, and they do so even when the result is Waiting or Ended.
        while (skippedSeen_ < reader_->skippedLines()) {
            ++skippedSeen_;
            reportDamaged();
        }
        switch (result) {
        case LogReader::Result::Waiting:
            return Pacer::kPaused;
        case LogReader::Result::Ended:
            return std::nullopt;
        // sentThisPass_ still holds the count of the pass before. A looped recording whose records
        // are all damaged sends 0 in its first pass, so the replay ends here at the second instead
        // of spinning for ever.
        case LogReader::Result::FirstLine:
            // A loop over a file that has nothing to send any more.
            if (passes_++ > 0 && sentThisPass_ == 0)
                return std::nullopt;
            sentThisPass_ = 0;
            // Decided anew at the start of a pass, as the file may have been replaced. The
            // signature line itself is not sent.
            recording_ = line == kRecordSignature;
            if (recording_) {
                reader_->setLineLimit(kMaxRecordLine, LineSplitter::Overlong::Skip);
                continue;
            }
            break;
        case LogReader::Result::Line:
            break;
        }
        if (!recording_) {
            ++sentThisPass_;
            emit update(line + '\r');
            return interval_;
        }
        // A last record without its line end was cut off as it was written.
        const std::optional<QByteArray> text =
            reader_->lineUnended() ? std::nullopt : decodeRecord(line);
        if (text) {
            ++sentThisPass_;
            emit update(*text);
            return interval_;
        }
        // Skipping takes no time: the next step runs at once.
        reportDamaged();
        return 0;
    }
}

// Counts overlong and undecodable records together, over all passes.
void ReplaySource::reportDamaged() {
    emit status(QStringLiteral("replay: skipped a damaged record; %1 so far").arg(++damaged_));
}

// A line and its CR make one update, so a line may be one byte shorter.
StdinSource::StdinSource(QObject* parent) : MonitorSource(parent), splitter_(kMaxUpdateBytes - 1) {
    setName(QStringLiteral("standard input"));
}

void StdinSource::start() {
    setState(SourceState::Up, QStringLiteral("reading"));
    // The end is queued, so that finished() comes only after start() has returned to its caller.
    if (::fcntl(STDIN_FILENO, F_GETFD) == -1) {
        // No standard input at all.
        QMetaObject::invokeMethod(this, &StdinSource::end, Qt::QueuedConnection);
        return;
    }
    notifier_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    // pause() may have come before start(), when there was no notifier to disable; paused_ has
    // kept it.
    notifier_->setEnabled(!paused_);
    connect(notifier_, &QSocketNotifier::activated, this, &StdinSource::readSome);
}

void StdinSource::pause() {
    paused_ = true;
    if (notifier_)
        notifier_->setEnabled(false);
}

void StdinSource::resume() {
    paused_ = false;
    if (notifier_)
        notifier_->setEnabled(true);
}

// Reads once per activation, at most 64 KiB, and then returns to the event loop. The lines of that
// piece all go out, even if pause() is called in between.
void StdinSource::readSome() {
    char buffer[65536];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // A read error other than the two above ends the input just as its real end does.
    if (n <= 0) {
        end();
        return;
    }
    for (const QByteArray& line : splitter_.feed(QByteArrayView(buffer, n)))
        emit update(line + '\r');
}

void StdinSource::end() {
    // end() can run inside the notifier's own activated signal, so the notifier is deleted later,
    // not here. With the pointer cleared, a later pause() or resume() leaves it alone.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    for (const QByteArray& line : splitter_.finish())
        emit update(line + '\r');
    setState(SourceState::Ended, QStringLiteral("the input has ended"));
    emit finished();
}

} // namespace packethost
