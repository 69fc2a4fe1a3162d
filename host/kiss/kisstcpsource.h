#pragma once
// A KISS-over-TCP TNC, such as Dire Wolf's KISS port. Keeps trying until the
// TNC listens, and connects again whenever it drops the connection.
#include "kiss/hostport.h"
#include "kiss/kisssource.h"
#include "packethost/reconnectingsocket.h"

namespace packethost::kiss {

class KissTcpSource : public KissSource {
    Q_OBJECT
public:
    explicit KissTcpSource(HostPort tnc, QObject* parent = nullptr);

    void start() override;
    // Pause between attempts to connect (default 2 s).
    void setRetryInterval(int ms) { link_.setRetryInterval(ms); }
    // The longest wait for one attempt to connect (default 10 s).
    void setConnectTimeout(int ms) { link_.setConnectTimeout(ms); }
    bool isConnected() const { return link_.isConnected(); }

private:
    ReconnectingSocket link_;
};

} // namespace packethost::kiss
