#pragma once
// Monitor text from a KISS TNC: every data frame becomes one update in the
// monitor form. The transports (TCP, a serial device) derive from this and
// hand over the bytes they read; a transport that fails is tried again.
#include "kiss/kissdeframer.h"
#include "packethost/monitorsource.h"

#include <QTimer>

namespace packethost::kiss {

class KissSource : public MonitorSource {
    Q_OBJECT
public:
    explicit KissSource(QObject* parent = nullptr);

    // Pause between attempts to open the transport (default 2 s).
    void setRetryInterval(int ms) { retryMs_ = ms; }

    quint64 framesMonitored() const { return monitored_; }
    // Corrupt, truncated or oversize frames, and those AX.25 cannot decode.
    quint64 framesSkipped() const { return skipped_; }

protected:
    // Opens the transport: from start(), and again after retryLater().
    virtual void attempt() = 0;
    // Reports the message as a status line and attempts again after the
    // retry interval.
    void retryLater(const QString& message);
    bool retryPending() const { return retryTimer_.isActive(); }
    // The retry interval as status lines give it: "2 s".
    QString retryText() const;

    void receiveBytes(QByteArrayView bytes);
    // The byte stream starts over; a frame cut off counts as skipped.
    void restartStream();

private:
    void skip(const char* why);

    KissDeframer deframer_;
    QTimer retryTimer_;
    int retryMs_ = 2000;
    quint64 monitored_ = 0;
    quint64 skipped_ = 0;
};

} // namespace packethost::kiss
