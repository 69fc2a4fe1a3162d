#pragma once
// A serial KISS TNC on a tty, or a pty such as the one Dire Wolf offers.
// The line is put in raw mode at the speed it already has (set it with
// stty). A device that is missing or goes away is opened again later.
#include "kiss/kisssource.h"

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
    // Pause between attempts to open the device (default 2 s).
    void setRetryInterval(int ms) { retryMs_ = ms; }

private:
    void attempt();
    // Reports the message as a status line and opens the device again
    // after the retry interval.
    void retryLater(const QString& message);
    // The retry interval as status lines give it: "2 s".
    QString retryText() const;
    void readAvailable();
    void closeDevice();

    QString path_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    int failures_ = 0;
    QTimer retryTimer_;
    int retryMs_ = 2000;
};

} // namespace packethost::kiss
