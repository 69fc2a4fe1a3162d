/*
 * Writes a decoded frame as monitor text: monitorText() builds the header from the addresses,
 * controlText() and the PID, then adds the information field through infoLines(). controlText()
 * joins the name from frameName() with the sign from mark().
 */
#include "common/monitortext.h"

namespace packethost {

namespace {

constexpr char kCr = '\r';

// The low two bits choose the kind of frame and the top three are N(R). For example 0x46 has N(R)
// 2 and N(S) 3 and gives "I23"; 0xB1 gives "RR5".
QByteArray frameName(quint8 control) {
    const int nr = (control >> 5) & 0x07;
    switch (control & 0x03) {
    case 0x00:
    case 0x02: // I: N(R) then N(S)
        return "I" + QByteArray::number(nr) + QByteArray::number((control >> 1) & 0x07);
    case 0x01: {
        static const char* const names[] = {"RR", "RNR", "REJ", "SREJ"};
        return names[(control >> 2) & 0x03] + QByteArray::number(nr);
    }
    }
    // The poll/final bit is cleared so that a name matches with or without it; mark() shows the
    // bit.
    switch (control & ~ctl::kPollFinal) {
    case ctl::kUI:
        return "UI";
    case ctl::kDM:
        return "DM";
    case ctl::kSABM:
        return "SABM";
    case ctl::kDISC:
        return "DISC";
    case ctl::kUA:
        return "UA";
    case ctl::kSABME:
        return "SABME";
    case ctl::kFRMR:
        return "FRMR";
    case ctl::kXID:
        return "XID";
    case ctl::kTEST:
        return "TEST";
    }
    // An unlisted control value is kept readable as two hex digits: 0x0B gives "U?0B".
    return "U?" +
           QByteArray::number(control & ~ctl::kPollFinal, 16).rightJustified(2, '0').toUpper();
}

// ^ command, v response, + command with poll, - response with final;
// a version 1 frame shows only its poll/final bit, as !.
char mark(const Ax25Frame& frame) {
    if (frame.isCommand())
        return frame.pollFinal() ? '+' : '^';
    if (frame.isResponse())
        return frame.pollFinal() ? '-' : 'v';
    // The zero character means no mark, and controlText() then adds nothing.
    return frame.pollFinal() ? '!' : '\0';
}

// The information field's line ends (CR, LF or CR LF) become CR, and its
// last line is ended too; every other byte passes unchanged.
QByteArray infoLines(const QByteArray& info) {
    QByteArray out;
    out.reserve(info.size() + 1);
    for (qsizetype i = 0; i < info.size(); ++i) {
        const char c = info[i];
        if (c == '\n') {
            out += kCr;
        } else {
            out += c;
            // Skips the LF of a pair, which would otherwise add an empty line: "A", CR LF, "B"
            // becomes "A", CR, "B", CR.
            if (c == kCr && i + 1 < info.size() && info[i + 1] == '\n')
                ++i;
        }
    }
    // An empty field stays empty, so such a frame is its header line alone.
    if (!out.isEmpty() && !out.endsWith(kCr))
        out += kCr;
    return out;
}

} // namespace

QByteArray addressText(const Ax25Address& address) {
    if (address.ssid == 0)
        return address.call;
    return address.call + '-' + QByteArray::number(address.ssid);
}

QByteArray controlText(const Ax25Frame& frame) {
    QByteArray text = frameName(frame.control);
    if (const char m = mark(frame))
        text += m;
    return text;
}

QByteArray monitorText(const Ax25Frame& frame) {
    QByteArray text = "fm " + addressText(frame.source) + " to " + addressText(frame.destination);
    for (qsizetype i = 0; i < frame.digipeaters.size(); ++i) {
        const Ax25Address& digi = frame.digipeaters[i];
        text += i == 0 ? " via " : ",";
        text += addressText(digi);
        // Each digipeater with its flag set gets a star, not just the last one.
        if (digi.flag)
            text += '*';
    }
    text += " ctl " + controlText(frame);
    if (frame.pid)
        text += " pid " + QByteArray::number(*frame.pid, 16).rightJustified(2, '0').toUpper();
    text += kCr;
    text += infoLines(frame.info);
    return text;
}

} // namespace packethost
