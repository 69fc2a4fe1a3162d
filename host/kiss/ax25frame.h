#pragma once
// One AX.25 frame as it comes out of a KISS data frame (no flags, no FCS),
// taken apart into addresses, control field, PID and information field.
#include <QByteArray>
#include <QList>
#include <optional>

namespace packethost::kiss {

// Largest information field accepted: AX.25 2.2's largest N1.
inline constexpr qsizetype kMaxInfoLength = 2048;
inline constexpr int kMaxDigipeaters = 8;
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

struct Ax25Frame {
    Ax25Address destination;
    Ax25Address source;
    QList<Ax25Address> digipeaters;
    quint8 control = 0;
    std::optional<quint8> pid; // I and UI frames only
    QByteArray info;

    FrameType type() const;
    bool pollFinal() const { return control & 0x10; }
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

} // namespace packethost::kiss
