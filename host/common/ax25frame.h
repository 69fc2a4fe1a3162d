#pragma once
// One AX.25 frame as it comes out of a KISS data frame (no flags, no FCS),
// taken apart into addresses, control field, PID and information field.
#include <QByteArray>
#include <QList>
#include <optional>

namespace packethost {

// Largest information field accepted: AX.25 2.2's largest N1.
inline constexpr qsizetype kMaxInfoLength = 2048;
inline constexpr int kMaxDigipeaters = 8;
// The PID of text with no layer 3 protocol.
inline constexpr quint8 kPidNoLayer3 = 0xf0;
// Destination, source, eight digipeaters, a two-byte control field and a PID.
inline constexpr qsizetype kMaxFrameLength = (2 + kMaxDigipeaters) * 7 + 2 + 1 + kMaxInfoLength;

struct Ax25Address {
    QByteArray call; // without the padding spaces
    int ssid = 0;
    // Bit 7 of the SSID byte: the C bit of destination and source, the
    // has-been-repeated (H) bit of a digipeater.
    bool flag = false;

    bool operator==(const Ax25Address&) const = default;
};

enum class FrameType { I, S, U };

// Control field values (modulo 8) of the U frames, poll/final bit clear.
namespace ctl {
inline constexpr quint8 kUI = 0x03;
inline constexpr quint8 kDM = 0x0f;
inline constexpr quint8 kSABM = 0x2f;
inline constexpr quint8 kDISC = 0x43;
inline constexpr quint8 kUA = 0x63;
inline constexpr quint8 kSABME = 0x6f;
inline constexpr quint8 kFRMR = 0x87;
inline constexpr quint8 kXID = 0xaf;
inline constexpr quint8 kTEST = 0xe3;
inline constexpr quint8 kPollFinal = 0x10;

// An I frame's control field: N(R) in bits 5-7, N(S) in bits 1-3.
constexpr quint8 iFrame(int nr, int ns, bool poll = false) {
    return static_cast<quint8>(((nr & 0x07) << 5) | (poll ? kPollFinal : 0) | ((ns & 0x07) << 1));
}
} // namespace ctl

struct Ax25Frame {
    Ax25Address destination;
    Ax25Address source;
    QList<Ax25Address> digipeaters;
    quint8 control = 0;
    std::optional<quint8> pid; // I and UI frames only
    QByteArray info;

    FrameType type() const;
    bool pollFinal() const { return control & ctl::kPollFinal; }
    // AX.25 2.x marks a command with the destination's C bit alone and a
    // response with the source's alone; equal bits say nothing (version 1).
    bool isCommand() const { return destination.flag && !source.flag; }
    bool isResponse() const { return !destination.flag && source.flag; }
};

enum class DecodeError {
    None,
    TooShort,       // fewer bytes than two addresses and a control field
    NoAddressEnd,   // no address with the extension bit within ten addresses
    OnlyOneAddress, // the extension bit set on the destination
    BadCallsign,    // a callsign byte with bit 0 set, or not a printable character
    MissingPid,     // an I or UI frame that ends after its control field
    Oversize,       // longer than kMaxFrameLength
};

struct DecodeResult {
    std::optional<Ax25Frame> frame;
    DecodeError error = DecodeError::None;
};

DecodeResult decodeAx25(const QByteArray& bytes);

// A few words for an operator's status line, e.g. "too short".
const char* describe(DecodeError error);

} // namespace packethost
