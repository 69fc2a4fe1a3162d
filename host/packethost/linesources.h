#pragma once
// Monitor text from lines: a replayed log file, or standard input. Each line
// is one update, sent with a CR line end as a host's monitor text has it.
#include "packethost/linesplitter.h"
#include "packethost/monitorsource.h"

#include <QList>

class QSocketNotifier;

namespace packethost {

class Pacer;

// Every line of a recorded log, at `rate` updates per second (0: as fast as
// possible), once or over and over.
class ReplaySource : public MonitorSource {
    Q_OBJECT
public:
    ReplaySource(QList<QByteArray> lines, double rate, bool loop, QObject* parent = nullptr);
    // Reads the log; fails with a reason when it cannot be read.
    static ReplaySource* fromFile(const QString& path, double rate, bool loop, QString* error,
                                  QObject* parent = nullptr);
    void start() override;

private:
    QList<QByteArray> lines_;
    qsizetype next_ = 0;
    bool loop_;
    int interval_;
    Pacer* pacer_;
};

// Each line of standard input as soon as it is read; finished at its end.
class StdinSource : public MonitorSource {
    Q_OBJECT
public:
    explicit StdinSource(QObject* parent = nullptr);
    void start() override;

private:
    void readSome();
    void end();

    LineSplitter splitter_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace packethost
