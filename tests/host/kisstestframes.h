#pragma once
// Hand-built AX.25 and KISS bytes for the KISS bridge's tests.
#include <QByteArray>

namespace kisstest {

// One address field: the callsign shifted left and padded, then the SSID
// byte with its reserved bits set, bit 7 (C or H) and the extension bit.
inline QByteArray addr(const char* call, int ssid = 0, bool flag = false, bool last = false) {
    QByteArray a = QByteArray(call).leftJustified(6, ' ');
    for (char& c : a)
        c = static_cast<char>(c << 1);
    a += static_cast<char>(0x60 | (ssid << 1) | (flag ? 0x80 : 0) | (last ? 1 : 0));
    return a;
}

// A UI command with PID F0 from source to APRS.
inline QByteArray ui(const char* source, const QByteArray& info, int ssid = 0) {
    return addr("APRS", 0, true) + addr(source, ssid, false, true) + "\x03\xf0" + info;
}

// A KISS data frame on the TNC's port (0 to 15), with FEND and FESC escaped.
inline QByteArray kiss(const QByteArray& frame, int port = 0) {
    QByteArray out("\xc0", 1);
    out += static_cast<char>(port << 4);
    for (const char c : frame) {
        if (c == '\xc0')
            out += "\xdb\xdc";
        else if (c == '\xdb')
            out += "\xdb\xdd";
        else
            out += c;
    }
    out += '\xc0';
    return out;
}

} // namespace kisstest
