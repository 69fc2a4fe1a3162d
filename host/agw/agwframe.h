#pragma once
// The frames of the AGWPE TCP protocol (Dire Wolf's port 8000): a 36-byte
// little-endian header, then its data. Header bytes: 0 the radio port
// (0-based), 4 the data kind, 6 the PID, 8-17 and 18-27 the from and to
// callsigns (NUL-padded), 28-31 the data length; the rest is reserved.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace packethost::agw {

inline constexpr qsizetype kHeaderLength = 36;
// Far more than any frame a TNC sends (a raw frame is one byte more than an
// AX.25 frame); a longer announcement means the stream is not AGW.
inline constexpr qsizetype kMaxDataLength = 65536;

struct AgwFrame {
    int port = 0;  // 0-based
    char kind = 0; // 'K' raw frame, 'G' port list, 'R' version, ...
    quint8 pid = 0;
    QByteArray from; // without the NUL padding
    QByteArray to;
    QByteArray data;

    bool operator==(const AgwFrame&) const = default;
};

// The frame's bytes on the wire (callsigns longer than 9 bytes are cut).
QByteArray encodeAgw(const AgwFrame& frame);

// Cuts an AGW byte stream into frames.
class AgwDeframer {
public:
    // The frames completed by these bytes. Once a header announces more than
    // kMaxDataLength bytes the stream cannot be followed: broken() then
    // holds, and nothing more is given until reset().
    QList<AgwFrame> feed(QByteArrayView bytes);
    bool broken() const { return broken_; }
    // A new connection; returns whether a frame was cut off.
    bool reset();

private:
    QByteArray buffer_;
    bool broken_ = false;
};

} // namespace packethost::agw
