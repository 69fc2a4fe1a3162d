#pragma once
// Packets for the tests that run the real Dire Wolf, and the monitor text
// that each must give through a TNC interface: bytes that KISS escapes, NUL,
// 8-bit bytes, a CR inside the text, eight digipeaters, a long and an empty
// information field.
#include <QByteArray>
#include <QList>

namespace kisstest {

struct Packet {
    QByteArray line;    // what gen_packets reads: TNC2 text, <0xNN> for any byte
    QByteArray monitor; // what the source must give
};

// gen_packets leaves the line end of its input in the info field; it comes
// out as the CR that ends the text. Its frames set both C bits (version 1
// style), so the control field has no command mark.
inline QList<Packet> packets() {
    const QByteArray longInfo = QByteArray(">") + QByteArray("0123456789").repeated(24);
    return {
        {"N0CALL-7>APRS,WIDE1-1:!4903.50N/07201.75W-Test 1",
         "fm N0CALL-7 to APRS via WIDE1-1 ctl UI pid F0\r!4903.50N/07201.75W-Test 1\r"},
        {"Q0XYZ-15>APDW16,D1-1*,D2-2*,RELAY*,D4-4,D5-5,D6-6,D7-7,D8-15:>eight digis",
         "fm Q0XYZ-15 to APDW16 via D1-1*,D2-2*,RELAY*,D4-4,D5-5,D6-6,D7-7,D8-15 ctl UI pid F0\r"
         ">eight digis\r"},
        {"N0CALL>APRS:>fend<0xc0>fesc<0xdb>nul<0x00>tfend<0xdc>hi<0xe9><0xff>",
         QByteArray("fm N0CALL to APRS ctl UI pid F0\r>fend\xc0"
                    "fesc\xdbnul") +
             '\0' + "tfend\xdchi\xe9\xff\r"},
        {"Q0XYZ-1>CQ:line one<0x0d>line two",
         "fm Q0XYZ-1 to CQ ctl UI pid F0\rline one\rline two\r"},
        {"N0CALL-7>APRS,WIDE2-2::Q0XYZ-1  :hello there{01",
         "fm N0CALL-7 to APRS via WIDE2-2 ctl UI pid F0\r:Q0XYZ-1  :hello there{01\r"},
        {"Q0XYZ>BEACON:" + longInfo, "fm Q0XYZ to BEACON ctl UI pid F0\r" + longInfo + '\r'},
        {"N0CALL-9>ID:", "fm N0CALL-9 to ID ctl UI pid F0\r\r"},
        {"Q0XYZ-1>CQ,N0CALL-2*:last one",
         "fm Q0XYZ-1 to CQ via N0CALL-2* ctl UI pid F0\rlast one\r"},
    };
}

} // namespace kisstest
