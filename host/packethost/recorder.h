#pragma once
// --record FILE: appends every update, as it is sent, to a recording
// (recordform.h) that --replay gives back byte for byte. A write that
// fails is reported once; the file is cut back to its last whole record,
// so it stays readable, and the host goes on serving. A FIFO is written
// without blocking: an update that finds it full is left out.
#include <QByteArrayView>
#include <QObject>
#include <QString>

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
    quint64 failedWrites() const { return failed_; }

signals:
    // A line for the operator: the first write that failed.
    void status(const QString& message);

private:
    bool write(QByteArrayView bytes);
    void writeSignature();

    QString path_;
    int fd_ = -1;
    bool regular_ = false;
    bool needSignature_ = false;
    quint64 failed_ = 0;
};

} // namespace packethost
