#pragma once
// Monitor text from lines: a replayed log file, or standard input. Each line
// is one update, sent with a CR line end as a host's monitor text has it.
#include "common/linesplitter.h"
#include "common/monitorsource.h"
#include "packethost/logreader.h"

#include <QList>
#include <optional>

class QSocketNotifier;

namespace packethost {

class Pacer;

// A monitor log, read as it is sent, at `rate` updates per second (0: as
// fast as possible). A plain log gives one update per line; a recording
// (recordform.h) gives back each update exactly as it was recorded.
class ReplaySource : public MonitorSource {
    Q_OBJECT
public:
    // Opens the log; fails with a reason when it cannot be read.
    static ReplaySource* fromFile(const QString& path, double rate, LogReader::Mode mode,
                                  QString* error, QObject* parent = nullptr);
    void start() override;
    void pause() override;
    void resume() override;
    LogReader* reader() const { return reader_; }

private:
    ReplaySource(LogReader* reader, double rate, QObject* parent);
    std::optional<int> step();
    void reportDamaged();

    LogReader* reader_;
    int interval_;
    Pacer* pacer_;
    bool recording_ = false;
    qint64 passes_ = 0;
    qint64 sentThisPass_ = 0;
    qint64 damaged_ = 0;
    quint64 skippedSeen_ = 0; // records too long to be ours, reported
};

// Each line of standard input as soon as it is read; finished at its end.
class StdinSource : public MonitorSource {
    Q_OBJECT
public:
    explicit StdinSource(QObject* parent = nullptr);
    void start() override;
    // Standard input is left unread while paused: its writer waits.
    void pause() override;
    void resume() override;

private:
    void readSome();
    void end();

    LineSplitter splitter_;
    QSocketNotifier* notifier_ = nullptr;
    bool paused_ = false;
};

} // namespace packethost
