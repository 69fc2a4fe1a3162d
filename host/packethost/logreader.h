#pragma once
// Reads a monitor log line by line as it is sent, in bounded memory: a
// regular file, a file that is still growing, or a FIFO. Only one chunk of
// the file is held at a time, so a writer to a FIFO waits for the reader.
#include "common/linesplitter.h"

#include <QList>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace packethost {

class LogReader : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Once,   // to the end of the file (of the FIFO's first writer)
        Follow, // then wait for more, as tail -f (a file cut short is read from its
                // start again); a FIFO waits for its next writer
        Loop,   // then open the file again and start over
    };
    enum class Result {
        FirstLine, // *line is the first line of a pass over the file
        Line,      // *line is the next line
        Waiting,   // nothing yet: moreToRead() comes when there may be
        Ended,     // every line has been given
    };

    LogReader(QString path, Mode mode, QObject* parent = nullptr);
    ~LogReader() override;

    // Fails with a reason when the file cannot be opened for reading.
    bool open(QString* error);
    Result next(QByteArray* line);
    // Why the log ended early (a read error), or empty.
    const QString& error() const { return error_; }
    // How often a growing file is looked at again (default 200 ms).
    void setFollowInterval(int ms) { followTimer_.setInterval(ms); }
    // Lines longer than maxLine are cut into pieces (the default, at the
    // update limit) or skipped; from the next byte read on.
    void setLineLimit(qsizetype maxLine, LineSplitter::Overlong overlong);
    // Lines skipped for their length so far.
    quint64 skippedLines() const { return skippedBefore_ + splitter_.skipped(); }
    // The line last given ended the stream without a line end.
    bool lineUnended() const { return unended_; }

signals:
    void moreToRead();

private:
    bool openFile(QString* error);
    void closeFile();
    // At the end of what there is now; false when the log has ended.
    bool reachedEnd();

    QString path_;
    Mode mode_;
    int fd_ = -1;
    bool stream_ = false;   // a FIFO, pipe or device: read when it says so
    bool readable_ = false; // a stream has said so since the last read
    QSocketNotifier* notifier_ = nullptr;
    QTimer followTimer_;
    qsizetype maxLine_;
    LineSplitter::Overlong overlong_ = LineSplitter::Overlong::Split;
    LineSplitter splitter_;
    quint64 skippedBefore_ = 0; // by splitters since replaced
    QList<QByteArray> lines_;
    qsizetype nextLine_ = 0;
    qsizetype unendedAt_ = -1; // the index in lines_ of a line without its end
    bool unended_ = false;
    bool yieldPending_ = false;
    bool newPass_ = true; // the next line read begins a pass
    bool first_ = false;  // the next line given is a pass's first
    qint64 linesThisPass_ = 0;
    bool ended_ = false;
    QString error_;
};

} // namespace packethost
