#pragma once
// Drives a source from the event loop: each step gives one update and says
// how long to wait before the next one (0: at once), that it has nothing
// yet (kPaused: it calls resume() when it has), or that it is done.
// Steps without a wait run in batches (of 256 steps or 20 ms at most), so
// a fast source still lets the event loop (and so the bus) run between them.
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

namespace packethost {

class Pacer : public QObject {
    Q_OBJECT
public:
    using Step = std::function<std::optional<int>()>; // ms to the next step, or done
    static constexpr int kPaused = -1;
    Pacer(Step step, QObject* parent = nullptr);
    void start();
    // Runs the next step at once, if the last one paused.
    void resume();
    // While held, no step runs; one that was due runs once it is let go.
    void setHeld(bool held);

    // The wait between updates for a rate in updates per second; 0 for a rate of 0.
    static int intervalFor(double rate);

signals:
    void done();

private:
    void run();

    Step step_;
    QTimer timer_;
    bool paused_ = false;
    bool held_ = false;
    bool due_ = false; // a step came due while held
};

} // namespace packethost
