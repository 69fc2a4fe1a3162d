#pragma once
// --record FILE: appends every update, as it is sent, to a recording
// (recordform.h) that --replay gives back byte for byte. A write that
// fails is reported, and the file is cut back to its last whole record, so
// it stays readable; the host goes on serving. When writing works again,
// that is told with the updates that were left out, by their serials (the
// first update appended is 1). Each failure that follows a time of writing
// is told at once. A FIFO is written without blocking: an update that finds
// it full is left out, and a FIFO found full again is told at most once a
// minute; the updates lost in between are told with the next line. A
// symbolic link is refused, dangling or not: its target is never written.
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <utility>

namespace packethost {

class Recorder : public QObject {
    Q_OBJECT
public:
    explicit Recorder(QObject* parent = nullptr) : QObject(parent) {}
    ~Recorder() override;

    // Opens the file for appending; a new or empty file (or a FIFO, or a
    // device) gets the signature line first. Refuses a file that holds
    // something other than a recording.
    bool open(const QString& path, QString* error);
    void append(QByteArrayView update);
    // Puts what was written on the disk and closes the file; nothing more
    // is recorded. Updates left out and not told yet are told now.
    void close();
    quint64 failedWrites() const { return failed_; }
    // The least time between two lines of a full FIFO (default a minute).
    void setReportInterval(qint64 ms) { reportIntervalMs_ = ms; }

signals:
    // A line for the operator: a write that failed, or writing again.
    void status(const QString& message);

private:
    bool write(QByteArrayView bytes, int* error);
    bool writeSignature(int* error);
    void failed(int error, quint64 serial);
    void tellGap(const QString& what);

    QString path_;
    int fd_ = -1;
    bool regular_ = false;
    bool needSignature_ = false;
    quint64 failed_ = 0;
    quint64 serial_ = 0; // of the last update appended
    bool failing_ = false;
    bool failureTold_ = false; // the failing that goes on now was told
    QElapsedTimer sinceTold_;  // the last failure line
    qint64 reportIntervalMs_ = 60000;
    // Updates left out and not yet told: their count and serial ranges.
    quint64 missed_ = 0;
    QList<std::pair<quint64, quint64>> missedRanges_;
};

} // namespace packethost
