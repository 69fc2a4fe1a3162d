#pragma once
// A serial KISS TNC on a tty, or a pty such as the one Dire Wolf offers.
// The line is put in raw mode at the speed it already has (set it with
// stty). A device that is missing or goes away is opened again later, on a
// RetrySchedule (2 s doubling to 60 s); one that the user may not open says
// so once, naming the group that may.
#include "common/retryschedule.h"
#include "kiss/kisssource.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

namespace packethost::kiss {

class KissDeviceSource : public KissSource {
    Q_OBJECT
public:
    explicit KissDeviceSource(QString path, QObject* parent = nullptr);
    ~KissDeviceSource() override;

    void start() override;
    bool isOpen() const { return fd_ >= 0; }
    // A fixed pause between attempts to open the device; each failed one is told.
    void setRetryInterval(int ms) { schedule_.setWaits(ms, ms); }
    // A pause that starts at firstMs and doubles to maxMs (default 2 s to 60 s).
    void setBackoff(int firstMs, int maxMs) { schedule_.setWaits(firstMs, maxMs); }

private:
    void attempt();
    // Reports the message as a status line when the schedule tells it, and
    // opens the device again after its wait.
    void retryLater(const RetrySchedule::Next& next, const QString& message,
                    const QString& stateText);
    void readAvailable();
    void closeDevice();

    QString path_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    int failures_ = 0;
    QTimer retryTimer_;
    RetrySchedule schedule_;
    QElapsedTimer clock_;
    bool toldPermission_ = false;
};

} // namespace packethost::kiss
