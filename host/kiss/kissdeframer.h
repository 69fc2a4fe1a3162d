#pragma once
// Splits a KISS byte stream into frames: FEND (C0) delimits, FESC (DB)
// escapes, TFEND (DC) and TFESC (DD) stand for escaped C0 and DB. The first
// byte of a frame holds the TNC port (high nibble) and command (low nibble).
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace packethost::kiss {

class KissDeframer {
public:
    enum class Problem {
        None,
        BadEscape, // FESC followed by anything but TFEND or TFESC
        Oversize,  // more than maxLength bytes between two FENDs
        Truncated, // bytes before the first FEND, or cut off by a reset
    };

    struct Item {
        Problem problem = Problem::None;
        int port = 0;
        int command = 0; // 0 is a data frame
        QByteArray data; // unescaped, without the port/command byte
    };

    // maxLength bounds the unescaped frame, port/command byte excluded.
    explicit KissDeframer(qsizetype maxLength);

    // Returns every frame completed by these bytes, and every problem met,
    // in stream order. Empty frames (FEND FEND) are not items.
    QList<Item> feed(QByteArrayView bytes);
    // The stream starts over (a new connection). Returns Truncated when a
    // frame was cut off, otherwise None.
    Problem reset();

private:
    enum class State { BeforeFirstFend, InFrame, Escaped, Discarding };
    void endFrame(QList<Item>& items);

    qsizetype maxLength_;
    State state_ = State::BeforeFirstFend;
    Problem discardReason_ = Problem::None;
    QByteArray frame_;
    bool beforeFirst_ = false; // bytes seen before the first FEND
};

const char* describe(KissDeframer::Problem problem);

} // namespace packethost::kiss
