#pragma once
// Believable AX.25 monitor text for the demo: APRS position, weather and
// status beacons, APRS messages and their acks, BBS and node beacons, and
// connected sessions to the BBS and the node, among a small cast of
// recurring (fictional) stations. Each frame is one update: a monitor
// header line and the frame's text, lines ending in CR.
#include <QByteArray>
#include <QList>
#include <QTime>
#include <random>

namespace packethost {

class DemoTraffic {
public:
    struct Frame {
        QByteArray text;
        int pauseMs; // a human pace: how long until the next frame
    };

    explicit DemoTraffic(quint32 seed);
    // The next frame, stamped with the given time of day.
    Frame next(const QTime &now);

    // One monitor header line, without its line end.
    static QByteArray header(const QByteArray &from, const QByteArray &to, const QByteArray &via,
                             const QByteArray &control, int infoLength, const QTime &now);

private:
    struct Pending {
        QByteArray from, to, control, info;
    };

    int pick(int n);
    int person();
    int between(int lo, int hi);
    void queueBeacon();
    void queueMessage();
    void queueBbsSession();
    void queueNodeSession();
    QByteArray position(int station);

    std::mt19937 rng_;
    QList<Pending> queue_;
    int messageNumber_ = 1;
    double drift_[8][2] = {};
};

} // namespace packethost
