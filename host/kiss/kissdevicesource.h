#pragma once
// A serial KISS TNC on a tty, or a pty such as the one Dire Wolf offers.
// The line is put in raw mode at the speed it already has (set it with
// stty). A device that is missing or goes away is opened again later.
#include "kiss/kisssource.h"

#include <QSocketNotifier>
#include <memory>

namespace packethost::kiss {

class KissDeviceSource : public KissSource {
    Q_OBJECT
public:
    explicit KissDeviceSource(QString path, QObject* parent = nullptr);
    ~KissDeviceSource() override;

    void start() override;
    bool isOpen() const { return fd_ >= 0; }

private:
    void attempt() override;
    void readAvailable();
    void closeDevice();

    QString path_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    int failures_ = 0;
};

} // namespace packethost::kiss
