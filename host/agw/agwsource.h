#pragma once
// Monitor text from an AGW TNC over TCP, such as Dire Wolf's AGW port. On
// each connection it asks for the version ('R'), for raw frames ('k', which
// toggles the feed: sent once per connection) and for the port list ('G'),
// and decodes each raw frame with the AX.25 decoder.
// The monitor text of 'm' frames is not used: Dire Wolf cuts it at a NUL of
// the information field and leaves out the digipeaters' repeated marks.
#include "agw/agwframe.h"
#include "agw/agwmonitor.h"
#include "common/monitorsource.h"
#include "common/reconnectingsocket.h"

#include <optional>

namespace packethost::agw {

class AgwSource : public MonitorSource {
    Q_OBJECT
public:
    // port: the one radio port to monitor, numbered as the port list does
    // ("Port1" is 1); nullopt for every port.
    AgwSource(HostPort tnc, std::optional<int> port, QObject* parent = nullptr);

    void start() override;
    ReconnectingSocket& link() { return link_; }
    quint64 framesMonitored() const { return monitored_; }
    quint64 framesSkipped() const { return skipped_; }
    // The TNC's port list has come on this connection: raw frames are on.
    bool hasPortList() const { return portList_; }

private:
    void onConnected();
    void onLost();
    void receive(const QByteArray& bytes);
    void handle(const AgwFrame& frame);
    void skip(const char* why);

    ReconnectingSocket link_;
    std::optional<int> port_;
    AgwDeframer deframer_;
    quint64 monitored_ = 0;
    quint64 skipped_ = 0;
    bool portList_ = false;
};

} // namespace packethost::agw
