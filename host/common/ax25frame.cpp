/*
 * Decodes an AX.25 frame into its addresses, control field, PID and information field.
 * decodeAx25() checks the size, finds the end of the address field, then decodes the addresses and
 * reads the rest in order. The first check that fails ends the work with an error and no frame,
 * and describe() puts that error into words.
 */
#include "common/ax25frame.h"

namespace packethost {

namespace {

constexpr qsizetype kAddressLength = 7;
constexpr int kMaxAddresses = 2 + kMaxDigipeaters;

// Callsign bytes carry the character shifted left by one; bit 0 stays clear
// because only the SSID byte holds the extension bit. Spaces pad the end.
std::optional<Ax25Address> decodeAddress(const char* p) {
    Ax25Address address;
    bool padding = false;
    for (int i = 0; i < 6; ++i) {
        const auto byte = static_cast<quint8>(p[i]);
        const char c = static_cast<char>(byte >> 1);
        if (byte & 1)
            return std::nullopt;
        if (c == ' ') {
            padding = true;
            continue;
        }
        // After a padding space another character is an error: "AB C" is refused, while "ABC" and
        // three spaces gives ABC.
        if (padding || c < 0x21 || c > 0x7e)
            return std::nullopt;
        address.call += c;
    }
    if (address.call.isEmpty())
        return std::nullopt;
    const auto ssidByte = static_cast<quint8>(p[6]);
    // Bits 1-4 hold the SSID and bit 7 the flag: 0xee gives SSID 7 with the flag set.
    address.ssid = (ssidByte >> 1) & 0x0f;
    address.flag = ssidByte & 0x80;
    return address;
}

// Masking the poll/final bit makes 0x13 count as UI, like 0x03. For other U frames and S frames a
// PID must not be read, or it would swallow their first information byte.
bool carriesPid(quint8 control) {
    return (control & 0x01) == 0 || (control & ~ctl::kPollFinal) == ctl::kUI; // I or UI
}

} // namespace

FrameType Ax25Frame::type() const {
    if ((control & 0x01) == 0)
        return FrameType::I;
    return (control & 0x03) == 0x01 ? FrameType::S : FrameType::U;
}

DecodeResult decodeAx25(const QByteArray& bytes) {
    if (bytes.size() > kMaxFrameLength)
        return {std::nullopt, DecodeError::Oversize};
    if (bytes.size() < 2 * kAddressLength + 1)
        return {std::nullopt, DecodeError::TooShort};

    // The extension bit (bit 0 of the SSID byte) marks the last address.
    int addresses = 0;
    for (;;) {
        if (addresses == kMaxAddresses)
            return {std::nullopt, DecodeError::NoAddressEnd};
        // SSID bytes stand at 6, 13, 20 and so on. Both the address limit and the length are
        // tested before the byte is read.
        const qsizetype ssidAt = addresses * kAddressLength + kAddressLength - 1;
        if (ssidAt >= bytes.size())
            return {std::nullopt, DecodeError::NoAddressEnd};
        ++addresses;
        if (bytes[ssidAt] & 0x01)
            break;
    }
    if (addresses == 1)
        return {std::nullopt, DecodeError::OnlyOneAddress};

    Ax25Frame frame;
    for (int i = 0; i < addresses; ++i) {
        const auto address = decodeAddress(bytes.constData() + i * kAddressLength);
        if (!address)
            return {std::nullopt, DecodeError::BadCallsign};
        if (i == 0)
            frame.destination = *address;
        else if (i == 1)
            frame.source = *address;
        else
            frame.digipeaters.append(*address);
    }

    // Two addresses put the control field at 14. With digipeaters a frame can pass the first
    // length check and still end here: 21 bytes holding three addresses leave no control field.
    qsizetype at = addresses * kAddressLength;
    if (at >= bytes.size())
        return {std::nullopt, DecodeError::TooShort};
    frame.control = static_cast<quint8>(bytes[at++]);
    if (carriesPid(frame.control)) {
        if (at >= bytes.size())
            return {std::nullopt, DecodeError::MissingPid};
        frame.pid = static_cast<quint8>(bytes[at++]);
    }
    // A frame that ends here is valid and has an empty information field.
    frame.info = bytes.mid(at);
    return {frame, DecodeError::None};
}

const char* describe(DecodeError error) {
    switch (error) {
    case DecodeError::None:
        return "no error";
    case DecodeError::TooShort:
        return "too short";
    case DecodeError::NoAddressEnd:
        return "no end of the address field";
    case DecodeError::OnlyOneAddress:
        return "no source address";
    case DecodeError::BadCallsign:
        return "bad callsign";
    case DecodeError::MissingPid:
        return "no PID";
    case DecodeError::Oversize:
        return "oversize";
    }
    return "unknown error";
}

} // namespace packethost
