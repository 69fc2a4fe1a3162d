/*
 * Delivers a log's lines one at a time to a caller that pulls them with next(), and signals
 * moreToRead when a caller told Waiting should try again. A chunk is read only once the lines of
 * the one before have been given out. Regular files are read directly and polled by a timer when
 * followed; streams are read after their notifier has fired. At the end of the data the mode
 * decides between ending, waiting and opening the file again. open() must have succeeded before
 * next() is called.
 */
#include "packethost/logreader.h"

#include "common/monitorsource.h"

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace packethost {

namespace {
constexpr qsizetype kChunk = 65536;
// Chunks read in one call without a line to give: a line far longer than
// that lets the event loop run while it is read.
constexpr int kChunksPerCall = 64;

// Call it before anything else that may set errno, such as the close in closeFile().
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

// The limit is one byte below that of an update, which leaves room for the CR that ReplaySource
// adds. maxLine_ is declared before splitter_, so it is set when the splitter takes it.
LogReader::LogReader(QString path, Mode mode, QObject* parent)
    : QObject(parent), path_(std::move(path)), mode_(mode), maxLine_(kMaxUpdateBytes - 1),
      splitter_(maxLine_) {
    followTimer_.setSingleShot(true);
    followTimer_.setInterval(200);
    connect(&followTimer_, &QTimer::timeout, this, &LogReader::moreToRead);
}

LogReader::~LogReader() {
    closeFile();
}

// Both values are also kept here, because next() builds a new splitter when a followed file is cut
// short.
void LogReader::setLineLimit(qsizetype maxLine, LineSplitter::Overlong overlong) {
    maxLine_ = maxLine;
    overlong_ = overlong;
    splitter_.setLimit(maxLine, overlong);
}

bool LogReader::open(QString* error) {
    return openFile(error);
}

bool LogReader::openFile(QString* error) {
    // Without O_NONBLOCK, opening a FIFO waits for its writer.
    const QByteArray path = QFile::encodeName(path_);
    fd_ = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        *error = QStringLiteral("cannot read %1: %2").arg(path_, systemError());
        closeFile();
        return false;
    }
    // Opening a directory read-only succeeds, and only reading it would fail, so it is turned down
    // here.
    if (S_ISDIR(st.st_mode)) {
        *error = QStringLiteral("cannot read %1: it is a directory").arg(path_);
        closeFile();
        return false;
    }
    stream_ = !S_ISREG(st.st_mode);
    readable_ = false;
    if (stream_) {
        // A FIFO is not readable, nor at its end, until a writer has come.
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        // The notifier would fire again and again while data lies unread, so it turns itself off;
        // next() turns it on when it has to wait.
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            notifier_->setEnabled(false);
            readable_ = true;
            emit moreToRead();
        });
    } else {
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    }
    newPass_ = true;
    linesThisPass_ = 0;
    return true;
}

// The notifier goes before the descriptor it watches. Does nothing harmful when no file is open,
// so the failure paths of openFile() can use it too.
void LogReader::closeFile() {
    delete notifier_;
    notifier_ = nullptr;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

LogReader::Result LogReader::next(QByteArray* line) {
    int chunks = 0;
    for (;;) {
        if (nextLine_ < lines_.size()) {
            unended_ = nextLine_ == unendedAt_;
            *line = std::move(lines_[nextLine_++]);
            ++linesThisPass_;
            const bool first = first_;
            first_ = false;
            return first ? Result::FirstLine : Result::Line;
        }
        lines_.clear();
        nextLine_ = 0;
        unendedAt_ = -1;
        // Looked at only after lines_ has run out, so a last line found at the end is still given
        // before Ended.
        if (ended_)
            return Result::Ended;
        // After 64 chunks of 65536 bytes, 4 MiB, without a line, the call gives up its turn and a
        // zero timer asks for the next. yieldPending_ keeps repeated calls from starting more than
        // one timer.
        if (chunks++ == kChunksPerCall) {
            if (!yieldPending_) {
                yieldPending_ = true;
                QTimer::singleShot(0, this, [this] {
                    yieldPending_ = false;
                    emit moreToRead();
                });
            }
            return Result::Waiting;
        }
        if (stream_ && !readable_) {
            notifier_->setEnabled(true);
            return Result::Waiting;
        }
        readable_ = false;
        char buffer[kChunk];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            lines_ = splitter_.feed(QByteArrayView(buffer, n));
            if (newPass_ && !lines_.isEmpty()) {
                newPass_ = false;
                first_ = true;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Only streams get here, since regular files have had O_NONBLOCK cleared; so notifier_ is
        // set.
        if (n < 0 && errno == EAGAIN) {
            notifier_->setEnabled(true);
            return Result::Waiting;
        }
        // A read error skips the Follow branch and makes reachedEnd() return false, so it ends the
        // log in every mode.
        if (n < 0)
            error_ = QStringLiteral("cannot read %1: %2").arg(path_, systemError());
        if (n == 0 && mode_ == Mode::Follow) {
            if (!stream_) {
                // Cut short under us (a log started afresh): read it from its start.
                struct stat st {};
                // Having read to offset 5000, a size of 300 means the file was cut. The new
                // splitter drops the half line left from the old content, and skippedBefore_ keeps
                // the total of skipped lines from falling.
                if (::fstat(fd_, &st) == 0 && st.st_size < ::lseek(fd_, 0, SEEK_CUR)) {
                    ::lseek(fd_, 0, SEEK_SET);
                    skippedBefore_ += splitter_.skipped();
                    splitter_ = LineSplitter(maxLine_, overlong_);
                    newPass_ = true;
                    continue;
                }
                followTimer_.start();
                return Result::Waiting;
            }
            // The FIFO's writer has gone: wait for the next one.
            closeFile();
            if (!openFile(&error_)) {
                ended_ = true;
                continue;
            }
            // openFile() has marked a new pass, but the next writer carries on the same one, so
            // its first line is given as a plain Line.
            newPass_ = false;
            return Result::Waiting;
        }
        if (!reachedEnd())
            ended_ = true;
    }
}

bool LogReader::reachedEnd() {
    lines_ = splitter_.finish();
    if (!lines_.isEmpty())
        unendedAt_ = lines_.size() - 1;
    // A log whose only line has no line end gets its FirstLine here.
    if (newPass_ && !lines_.isEmpty()) {
        newPass_ = false;
        first_ = true;
    }
    // A pass without a single line ends a loop, which would otherwise reopen an empty file for
    // ever. An unended last line is still to be given after the reopening, so the new count starts
    // at -1 and that line brings it to 0.
    const bool emptyPass = linesThisPass_ + lines_.size() == 0;
    if (mode_ != Mode::Loop || !error_.isEmpty() || emptyPass)
        return false;
    closeFile();
    if (!openFile(&error_))
        return false;
    // The last line still to give belongs to the pass that ended.
    linesThisPass_ = -lines_.size();
    return true;
}

} // namespace packethost
