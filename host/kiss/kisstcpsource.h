#pragma once
// A KISS-over-TCP TNC, such as Dire Wolf's KISS port. Keeps trying until the
// TNC listens, and connects again whenever it drops the connection.
#include "common/hostport.h"
#include "common/reconnectingsocket.h"
#include "kiss/kisssource.h"

namespace packethost::kiss {

class KissTcpSource : public KissSource {
    Q_OBJECT
public:
    explicit KissTcpSource(HostPort tnc, QObject* parent = nullptr);

    void start() override;
    // A fixed pause between attempts to connect; each failed one is told.
    void setRetryInterval(int ms) { link_.setRetryInterval(ms); }
    // A pause that starts at firstMs and doubles to maxMs (default 2 s to 60 s).
    void setBackoff(int firstMs, int maxMs) { link_.setBackoff(firstMs, maxMs); }
    // The longest wait for one attempt to connect (default 10 s).
    void setConnectTimeout(int ms) { link_.setConnectTimeout(ms); }
    bool isConnected() const { return link_.isConnected(); }
    const ReconnectingSocket& link() const { return link_; }

private:
    ReconnectingSocket link_;
};

} // namespace packethost::kiss
