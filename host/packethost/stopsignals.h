#pragma once
// TERM, INT and HUP, turned into a Qt signal on the event loop: the handler
// only writes the signal's number to a pipe, which the loop reads. So the
// host stops between updates, never inside one: a record being written is
// finished first. The handlers restart interrupted system calls.
#include <QObject>

class QSocketNotifier;

namespace packethost {

class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override; // the default actions again

    // "SIGTERM" for SIGTERM, and so on.
    static QString nameOf(int signal);

signals:
    void received(int signal);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace packethost
