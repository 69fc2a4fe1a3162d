#pragma once
// Monitor text from a KISS TNC: every data frame becomes one update in the
// monitor form. The transports (TCP, a serial device) derive from this and
// hand over the bytes they read; each tries a failed transport again.
#include "common/monitorsource.h"

#include "kiss/kissdeframer.h"
#include <optional>

namespace packethost::kiss {

class KissSource : public MonitorSource {
    Q_OBJECT
public:
    explicit KissSource(QObject* parent = nullptr);

    // Only the frames of this TNC port (0 to 15); nullopt for every port.
    void setPort(std::optional<int> port) { port_ = port; }
    quint64 framesMonitored() const { return monitored_; }
    // Corrupt, truncated or oversize frames, and those AX.25 cannot decode.
    quint64 framesSkipped() const { return skipped_; }

protected:
    void receiveBytes(QByteArrayView bytes);
    // The byte stream starts over; a frame cut off counts as skipped.
    void restartStream();

private:
    void skip(const char* why);

    KissDeframer deframer_;
    std::optional<int> port_;
    quint64 monitored_ = 0;
    quint64 skipped_ = 0;
};

} // namespace packethost::kiss
