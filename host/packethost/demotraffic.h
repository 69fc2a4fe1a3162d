#pragma once
// Believable AX.25 monitor text for the demo: APRS position, weather and
// status beacons, APRS messages and their acks, BBS and node beacons, and
// connected sessions to the BBS and the node, among a small cast of
// recurring (fictional) stations. Each frame is a real AX.25 frame, and
// one update in the KISS bridge's monitor form: a header line and the
// information field, lines ending in CR.
#include "common/ax25frame.h"

#include <QByteArray>
#include <QList>
#include <random>

namespace packethost {

class DemoTraffic {
public:
    struct Frame {
        Ax25Frame frame;
        QByteArray text; // the frame's monitor text
        int pauseMs;     // a human pace: how long until the next frame
    };

    explicit DemoTraffic(quint32 seed);
    Frame next();

private:
    int pick(int n);
    int person();
    int between(int lo, int hi);
    void queueBeacon();
    void queueMessage();
    void queueBbsSession();
    void queueNodeSession();
    QByteArray position(int station);

    std::mt19937 rng_;
    QList<Ax25Frame> queue_; // digipeaters are picked as each is sent
    int messageNumber_ = 1;
    double drift_[8][2] = {};
};

} // namespace packethost
