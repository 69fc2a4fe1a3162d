#pragma once
// How much of what a server sent one client may still be on its way: in
// the server's own queue, in the bus daemon's queue for that client, or in
// the client's socket. The wire form has no acknowledgement, but a peer
// answers org.freedesktop.DBus.Peer.Ping in order with the messages before
// it, so a ping sent after every kPingEvery bytes, once answered, vouches
// for everything sent before it.
//
// A client with more than kMaxInFlight bytes of updates on their way gets
// no more: so at most that much, and the one update sent last, is held for
// it anywhere. It misses updates (its sequence numbers show the gap) until
// a ping sent after the last update it got is answered, and then it gets
// them again.
//
// One that has room (hasRoom()) would get the next update: a server whose
// source can wait lets it wait while no client has room.
#include <QtGlobal>

#include <deque>
#include <utility>

namespace platform::dde {

class DeliveryWindow {
public:
    static constexpr quint64 kMaxInFlight = 64 * 1024 * 1024;
    static constexpr quint64 kPingEvery = 4 * 1024 * 1024;

    struct Step {
        bool send = true;        // hand the update to the bus
        bool ping = false;       // and then send a ping (pingSent())
        bool fellBehind = false; // this update is the first it misses
    };
    // An update of `bytes` (its text) for this client.
    Step offer(quint64 bytes);
    // A ping goes now; the mark to give back to answered().
    quint64 pingSent();
    // The ping of that mark was answered. True when that brings a client
    // that had fallen behind back: missed() says how many it missed.
    bool answered(quint64 mark);
    // A ping got no answer in time. True when another must go (pingSent()):
    // one that is behind, or full, has nothing else to bring it back.
    bool unanswered();

    bool behind() const { return behind_; }
    bool hasRoom() const { return !behind_ && inFlight() <= kMaxInFlight; }
    // A ping went after the last update sent.
    bool pinged() const { return pingedAt_ == sent_; }
    quint64 inFlight() const { return sent_ - taken_; }
    quint64 missed() const { return missed_; }
    // Updates sent that no answered ping vouches for yet.
    quint64 unconfirmed() const { return updatesSent_ - updatesTaken_; }

private:
    quint64 sent_ = 0;     // bytes handed to the bus
    quint64 taken_ = 0;    // of those, what an answered ping vouches for
    quint64 pingedAt_ = 0; // sent_ when the last ping went
    int pings_ = 0;        // pings not answered yet
    bool behind_ = false;
    quint64 missed_ = 0; // updates missed since it fell behind
    quint64 updatesSent_ = 0;
    quint64 updatesTaken_ = 0;
    // Pings not answered yet: sent_ and updatesSent_ when each went.
    std::deque<std::pair<quint64, quint64>> marks_;
};

} // namespace platform::dde
