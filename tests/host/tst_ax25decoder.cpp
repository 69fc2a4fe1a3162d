// AX.25 frames built by hand, decoded into monitor text.
#include "common/ax25frame.h"
#include "common/monitortext.h"
#include "tests/host/kisstestframes.h"

#include <QTest>

using namespace packethost;
using kisstest::addr;

namespace {

// A v2 command from N0CALL to Q0XYZ (destination C bit set).
QByteArray cmd(quint8 control) {
    return addr("Q0XYZ", 0, true) + addr("N0CALL", 0, false, true) + char(control);
}
// A v2 response (source C bit set).
QByteArray rsp(quint8 control) {
    return addr("Q0XYZ", 0, false) + addr("N0CALL", 0, true, true) + char(control);
}

// Holds for cmd() and rsp() alike, as both run from N0CALL to Q0XYZ and differ just in their C
// bits.
constexpr QByteArrayView kHead = "fm N0CALL to Q0XYZ ctl ";

} // namespace

class TstAx25Decoder : public QObject {
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
    void rejects_data();
    void rejects();
    void passesEveryInfoByte();
};

// Each row pairs raw frame bytes with the exact monitor text, so a change to any space, mark or CR
// in monitorText() shows up here.
void TstAx25Decoder::decodes_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("text");
    const QByteArray head = kHead.toByteArray();

    // Addresses
    QTest::addRow("aprs beacon via repeated digi")
        << addr("APRS", 0, true) + addr("N0CALL", 7) + addr("WIDE1", 1, true, true) +
               "\x03\xf0!4903.50N/07201.75W-hi"
        << QByteArray("fm N0CALL-7 to APRS via WIDE1-1* ctl UI^ pid F0\r!4903.50N/07201.75W-hi\r");
    // On a digipeater the third argument of addr() is the has-been-repeated bit; left clear, the
    // call gets no star.
    QTest::addRow("digi not yet repeated")
        << addr("APRS", 0, true) + addr("N0CALL") + addr("WIDE2", 2, false, true) + "\x03\xf0x"
        << QByteArray("fm N0CALL to APRS via WIDE2-2 ctl UI^ pid F0\rx\r");
    QTest::addRow("ssid 15 and one-letter call")
        << addr("Q", 15, true) + addr("Q0XYZ", 15, false, true) + "\x03\xf0"
        << QByteArray("fm Q0XYZ-15 to Q-15 ctl UI^ pid F0\r");
    // D1 to D3 carry the repeated bit and each gets its own star, not just the last of them. Eight
    // is the most digipeaters a frame may have.
    QTest::addRow("eight digipeaters")
        << addr("APRS", 0, true) + addr("N0CALL") + addr("D1", 1, true) + addr("D2", 2, true) +
               addr("D3", 0, true) + addr("D4", 4) + addr("D5", 5) + addr("D6", 6) + addr("D7", 7) +
               addr("D8", 8, false, true) + "\x03\xf0z"
        << QByteArray("fm N0CALL to APRS via D1-1*,D2-2*,D3*,D4-4,D5-5,D6-6,D7-7,D8-8 "
                      "ctl UI^ pid F0\rz\r");

    // Command/response: only unequal C bits tell.
    QTest::addRow("UI response") << rsp(0x03) + '\xf0' << head + "UIv pid F0\r";
    // Equal C bits give no direction, so the text has neither ^ nor v after UI.
    QTest::addRow("UI version 1, both C bits set")
        << addr("Q0XYZ", 0, true) + addr("N0CALL", 0, true, true) + "\x03\xf0"
        << head + "UI pid F0\r";
    // 0x13 is UI (0x03) with the poll bit 0x10. Without a direction the poll shows as ! instead of
    // + or -.
    QTest::addRow("UI version 1, both C bits clear, poll")
        << addr("Q0XYZ") + addr("N0CALL", 0, false, true) + "\x13\xf0" << head + "UI! pid F0\r";
    QTest::addRow("UI command with poll") << cmd(0x13) + '\xf0' << head + "UI+ pid F0\r";

    // I frames: N(R) then N(S).
    QTest::addRow("I command poll") << cmd(0x56) + "\xf0"
                                                   "data"
                                    << head + "I23+ pid F0\rdata\r";
    QTest::addRow("I command") << cmd(0xee) + "\xcf" << head + "I77^ pid CF\r";
    QTest::addRow("I zero") << cmd(0x00) + "\x08" << head + "I00^ pid 08\r";

    // S frames
    QTest::addRow("RR response final") << rsp(0xb1) << head + "RR5-\r";
    QTest::addRow("RR command") << cmd(0x01) << head + "RR0^\r";
    // 0x15 is 000 1 01 01: N(R) 0, poll set, type RNR. S frames carry no PID, so the text ends
    // after the mark.
    QTest::addRow("RNR command poll") << cmd(0x15) << head + "RNR0+\r";
    QTest::addRow("REJ response") << rsp(0xe9) << head + "REJ7v\r";
    // 0x2d is 001 0 11 01: N(R) 1, final clear, type SREJ; a response without final is marked v.
    QTest::addRow("SREJ response") << rsp(0x2d) << head + "SREJ1v\r";

    // U frames
    QTest::addRow("SABM") << cmd(0x3f) << head + "SABM+\r";
    QTest::addRow("SABME") << cmd(0x7f) << head + "SABME+\r";
    QTest::addRow("DISC") << cmd(0x53) << head + "DISC+\r";
    QTest::addRow("DM") << rsp(0x1f) << head + "DM-\r";
    QTest::addRow("UA") << rsp(0x73) << head + "UA-\r";
    // 0x63 is the 0x73 of the row before without bit 0x10, which turns the - into v.
    QTest::addRow("UA without final") << rsp(0x63) << head + "UAv\r";
    // FRMR has no PID, so its information starts right after the control byte.
    QTest::addRow("FRMR with its info") << rsp(0x97) + "abc" << head + "FRMR-\rabc\r";
    QTest::addRow("XID") << cmd(0xbf) << head + "XID+\r";
    QTest::addRow("TEST with info") << cmd(0xf3) + "ping" << head + "TEST+\rping\r";
    // The low bits 11 make 0x27 a U frame, but of no known type; it still decodes and shows its
    // control byte in hex.
    QTest::addRow("unknown U") << cmd(0x27) << head + "U?27^\r";

    // Line ends of the information field become CR.
    QTest::addRow("info CR LF and LF")
        << cmd(0x03) + "\xf0one\r\ntwo\nthree" << head + "UI^ pid F0\rone\rtwo\rthree\r";
    // An information field that already ends its last line gets no second CR.
    QTest::addRow("info ending in CR") << cmd(0x03) + "\xf0one\r" << head + "UI^ pid F0\rone\r";
    QTest::addRow("info ending in LF") << cmd(0x03) + "\xf0one\n" << head + "UI^ pid F0\rone\r";
    // The first CR ends the header and the second is the information itself; an empty field, as in
    // the SABM row, adds no line at all.
    QTest::addRow("info only a line end") << cmd(0x03) + "\xf0\n" << head + "UI^ pid F0\r\r";
    // The lengths are given because the literals hold a NUL, where a plain conversion would stop.
    // The expected 16 bytes are 11 of header with its CR, 4 of information and the closing CR.
    QTest::addRow("info with KISS bytes and NUL")
        << cmd(0x03) + QByteArray("\xf0\xc0\xdb\x00\xff", 5)
        << head + QByteArray("UI^ pid F0\r\xc0\xdb\x00\xff\r", 16);

    // Ten addresses, control and PID make 72 bytes before the information, the longest header a
    // frame can have.
    const QByteArray longest = addr("APRS", 0, true) + addr("N0CALL") + addr("D1") + addr("D2") +
                               addr("D3") + addr("D4") + addr("D5") + addr("D6") + addr("D7") +
                               addr("D8", 0, false, true) + "\x03\xf0";
    QTest::addRow("eight digipeaters and the longest info")
        << longest + QByteArray(kMaxInfoLength, 'x')
        << "fm N0CALL to APRS via D1,D2,D3,D4,D5,D6,D7,D8 ctl UI^ pid F0\r" +
               QByteArray(kMaxInfoLength, 'x') + '\r';
}

void TstAx25Decoder::decodes() {
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, text);
    const DecodeResult result = decodeAx25(frame);
    QCOMPARE(int(result.error), int(DecodeError::None));
    // Returns from the test on a missing frame, before the next line would dereference it.
    QVERIFY(result.frame);
    QCOMPARE(monitorText(*result.frame), text);
}

void TstAx25Decoder::rejects_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("error");
    const auto twoAddresses = addr("Q0XYZ", 0, true) + addr("N0CALL", 0, false, true);

    QTest::addRow("empty") << QByteArray() << int(DecodeError::TooShort);
    QTest::addRow("addresses only") << twoAddresses << int(DecodeError::TooShort);
    QTest::addRow("cut inside the source") << twoAddresses.left(10) << int(DecodeError::TooShort);
    // The control byte is looked for after the last address, so 21 bytes are still too short here.
    QTest::addRow("digi address and no control")
        << addr("Q0XYZ") + addr("N0CALL") + addr("WIDE1", 1, false, true)
        << int(DecodeError::TooShort);
    QTest::addRow("extension bit on the destination")
        << addr("Q0XYZ", 0, true, true) + addr("N0CALL", 0, false, true) + "\x03\xf0"
        << int(DecodeError::OnlyOneAddress);
    // The control byte 0x03 also has bit 0 set, but it must not be taken for the end of the
    // addresses.
    QTest::addRow("no extension bit before the data ends")
        << addr("Q0XYZ") + addr("N0CALL") + addr("WIDE1") + "\x03"
        << int(DecodeError::NoAddressEnd);
    // Grows to ten addresses, the two here and eight digipeaters, none with the extension bit; the
    // row below sets it on an eleventh, which is too late.
    QByteArray nine = addr("Q0XYZ") + addr("N0CALL");
    for (int i = 1; i <= 8; ++i)
        nine += addr("DIGI", i);
    QTest::addRow("no extension bit within ten addresses")
        << nine + addr("DIGI", 9, false, true) + "\x03\xf0" << int(DecodeError::NoAddressEnd);
    QTest::addRow("UI without PID") << cmd(0x03) << int(DecodeError::MissingPid);
    QTest::addRow("I without PID") << cmd(0x56) << int(DecodeError::MissingPid);
    QByteArray oddBit = cmd(0x03) + '\xf0';
    // Callsign characters are sent shifted left by one, so bit 0 must be clear in them; index 2 is
    // the destination's third character.
    oddBit[2] = char(oddBit[2] | 1);
    QTest::addRow("bit 0 set in a callsign byte") << oddBit << int(DecodeError::BadCallsign);
    QTest::addRow("space inside a callsign")
        << addr("N0 CAL", 0, true) + addr("N0CALL", 0, false, true) + "\x03\xf0"
        << int(DecodeError::BadCallsign);
    QTest::addRow("empty callsign")
        << addr("", 0, true) + addr("N0CALL", 0, false, true) + "\x03\xf0"
        << int(DecodeError::BadCallsign);
    QTest::addRow("control character in a callsign")
        << addr("N0\x01", 0, true) + addr("N0CALL", 0, false, true) + "\x03\xf0"
        << int(DecodeError::BadCallsign);
    // cmd() gives 15 bytes and the PID one more, so the frame is kMaxFrameLength + 1 bytes, one
    // over the limit.
    QTest::addRow("oversize") << cmd(0x03) + '\xf0' + QByteArray(kMaxFrameLength - 15, 'x')
                              << int(DecodeError::Oversize);
}

void TstAx25Decoder::rejects() {
    QFETCH(QByteArray, frame);
    QFETCH(int, error);
    const DecodeResult result = decodeAx25(frame);
    QCOMPARE(int(result.error), error);
    // An error must come without a frame, so that no caller can go on with a half-decoded one.
    QVERIFY(!result.frame);
}

void TstAx25Decoder::passesEveryInfoByte() {
    QByteArray info;
    // The counter is an int because a quint8 would wrap at 255 and the loop would not end. CR and
    // LF are left out, since monitorText() rewrites line ends; the other 254 values must pass
    // unchanged.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            info += char(b);
    const DecodeResult result = decodeAx25(cmd(0x03) + '\xf0' + info);
    QVERIFY(result.frame);
    QCOMPARE(result.frame->info, info);
    QCOMPARE(monitorText(*result.frame), kHead.toByteArray() + "UI^ pid F0\r" + info + '\r');
}

QTEST_GUILESS_MAIN(TstAx25Decoder)
#include "tst_ax25decoder.moc"
