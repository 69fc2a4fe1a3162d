// The AGW source without a radio: frames cut out of a byte stream, the port
// list and version replies, raw frames into monitor text, and the client
// against a small fake TNC on 127.0.0.1 (requests, port filter, a stream
// that is not AGW, a TNC that goes away and comes back).
#include "agw/agwframe.h"
#include "agw/agwmonitor.h"
#include "agw/agwsource.h"
#include "tests/host/kisstestframes.h"
#include "tests/host/statusspy.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

using namespace packethost;
using namespace packethost::agw;
using kisstest::countContaining;

namespace {

// Upper limit for each wait on the event loop. The QTRY macros return as soon as their condition
// holds, so a generous value only costs time when a test fails.
constexpr int kWaitMs = 10000;

// Builds a 'K' frame, whose data starts with a KISS type byte before the AX.25 bytes. The port
// counts from 0 here, while port lists and the source's filter count from 1.
AgwFrame raw(int port, const QByteArray& ax25, char kissByte = 0) {
    AgwFrame f;
    f.port = port;
    f.kind = 'K';
    f.data = kissByte + ax25;
    return f;
}

} // namespace

// Qt Test runs the private slots in order and calls a slot once per row of its _data partner, so
// the column names there must match the QFETCH names. The pure encoding and parsing functions are
// tested first; the last slot joins them in an AgwSource talking to a local socket.
class TstAgwSource : public QObject {
    Q_OBJECT
private slots:
    void header() {
        AgwFrame f;
        f.port = 2;
        f.kind = 'K';
        f.pid = 0xf0;
        f.from = "Q0XYZ-9";
        f.to = "APRS";
        f.data = "abc";
        const QByteArray bytes = encodeAgw(f);
        // A 36-byte header plus the three bytes of "abc".
        QCOMPARE(bytes.size(), 39);
        QCOMPARE(bytes[0], '\x02');
        QCOMPARE(bytes[4], 'K');
        QCOMPARE(bytes[6], '\xf0');
        // The callsign fields are ten bytes each, filled up with NULs; the explicit length keeps
        // those NULs in the expected value.
        QCOMPARE(bytes.mid(8, 10), QByteArray("Q0XYZ-9\0\0\0", 10));
        QCOMPARE(bytes.mid(18, 10), QByteArray("APRS\0\0\0\0\0\0", 10));
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 28), 3u);
        QCOMPARE(bytes.mid(36), QByteArray("abc"));
    }

    // Frames however the stream is cut: byte by byte, header split, several
    // in one piece, a frame with no data.
    void deframing_data() {
        QTest::addColumn<int>("pieceSize");
        // The whole stream is 3115 bytes (42 + 36 + 3037), so this size delivers it in a single
        // call.
        QTest::addRow("one piece") << 100000;
        QTest::addRow("byte by byte") << 1;
        // One byte short of a header, so the first call cannot know the data length yet.
        QTest::addRow("35 bytes") << 35;
        // A header and one data byte, so the first call knows the length but lacks the rest.
        QTest::addRow("37 bytes") << 37;
    }
    void deframing() {
        QFETCH(int, pieceSize);
        // The 0xC0 bytes would end a frame in KISS; here only the length field may decide where a
        // frame ends. Frame b keeps its data empty and is a bare header.
        AgwFrame a = raw(0, "first"), b, c = raw(3, QByteArray(3000, '\xc0'));
        b.kind = 'G';
        const QByteArray stream = encodeAgw(a) + encodeAgw(b) + encodeAgw(c);
        AgwDeframer d;
        QList<AgwFrame> got;
        for (qsizetype i = 0; i < stream.size(); i += pieceSize)
            got += d.feed(stream.mid(i, pieceSize));
        QCOMPARE(got, (QList<AgwFrame>{a, b, c}));
        QVERIFY(!d.broken());
        // False means that no incomplete frame was left in the buffer; the next test shows the
        // true case.
        QVERIFY(!d.reset());
    }

    void streamThatIsNotAgw() {
        AgwDeframer d;
        QByteArray header = encodeAgw(raw(0, "x")).left(36);
        // One more than the largest accepted length, written over the length field at offset 28.
        qToLittleEndian<quint32>(quint32(kMaxDataLength + 1), header.data() + 28);
        // The good frame ahead of the bad header must still come out of the same call.
        QCOMPARE(d.feed(encodeAgw(raw(0, "ok")) + header + "x").size(), 1);
        QVERIFY(d.broken());
        // Once broken, the deframer yields nothing even for a valid frame, since it has lost the
        // frame boundaries. Only reset() makes it usable again, as after a new connection.
        QCOMPARE(d.feed(encodeAgw(raw(0, "more"))).size(), 0);
        d.reset();
        QVERIFY(!d.broken());
        QCOMPARE(d.feed(encodeAgw(raw(0, "more"))).size(), 1);
        QCOMPARE(d.feed(encodeAgw(raw(0, "cut")).chopped(1)).size(), 0);
        QVERIFY(d.reset());
    }

    void portList_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QByteArray>("firstDescription");
        // The leading count says 1 but six ports are expected: the entries decide, not the count.
        // The length of 141 takes in the written NUL and the literal's own terminator, so both
        // must be ignored.
        QTest::addRow("Dire Wolf 1.6")
            << QByteArray("1;Port1 first soundcard mono;Port2 INVALID CHANNEL;Port3 INVALID "
                          "CHANNEL;Port4 INVALID CHANNEL;Port5 INVALID CHANNEL;Port6 INVALID "
                          "CHANNEL;\0",
                          141)
            << QList<int>{1, 2, 3, 4, 5, 6} << QByteArray("first soundcard mono");
        QTest::addRow("gaps") << QByteArray("2;Port1 VHF;Port4 HF;") << QList<int>{1, 4}
                              << QByteArray("VHF");
        // An entry without a number gets the previous number plus one, starting at 1: VHF is 1,
        // Port7 is 7, UHF becomes 8.
        QTest::addRow("entries without numbers")
            << QByteArray("2;VHF;Port7 x;UHF;") << QList<int>{1, 7, 8} << QByteArray("VHF");
        QTest::addRow("empty") << QByteArray() << QList<int>{} << QByteArray();
        QTest::addRow("count alone") << QByteArray("0;") << QList<int>{} << QByteArray();
        QTest::addRow("no final ;") << QByteArray("1;Port2 x") << QList<int>{2} << QByteArray("x");
    }
    void portList() {
        QFETCH(QByteArray, data);
        QFETCH(QList<int>, numbers);
        QFETCH(QByteArray, firstDescription);
        const QList<AgwPort> ports = parsePortList(data);
        QList<int> got;
        for (const AgwPort& p : ports)
            got.append(p.number);
        QCOMPARE(got, numbers);
        if (!ports.isEmpty())
            QCOMPARE(ports.first().description, firstDescription);
    }

    void version() {
        // Two little-endian 32-bit numbers: 0x07D5 is 2005 and 0x7F is 127. Fewer than eight bytes
        // give an empty text.
        QCOMPARE(versionText(QByteArray("\xd5\x07\0\0\x7f\0\0\0", 8)), QByteArray("2005.127"));
        QCOMPARE(versionText("short"), QByteArray());
    }

    void rawFrames_data() {
        using kisstest::addr;
        using kisstest::ui;
        QTest::addColumn<AgwFrame>("frame");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("skipped");
        QTest::addRow("UI frame") << raw(0, ui("N0CALL", "!pos"))
                                  << QByteArray("fm N0CALL to APRS ctl UI^ pid F0\r!pos\r")
                                  << QByteArray();
        // NUL passes through and CR LF becomes a single CR, so six bytes in give five, plus the
        // closing CR.
        QTest::addRow("NUL and CR LF in the info field")
            << raw(0, ui("Q0XYZ", QByteArray("a\0b\r\nc", 6), 9))
            << QByteArray("fm Q0XYZ-9 to APRS ctl UI^ pid F0\r") + QByteArray("a\0b\rc\r", 6)
            << QByteArray();
        // The flag sets the digipeater's H bit, which the monitor text shows as an asterisk.
        QTest::addRow("repeated digipeater")
            << raw(0, addr("APRS", 0, true) + addr("N0CALL") + addr("WIDE1", 1, true, true) +
                          "\x03\xf0x")
            << QByteArray("fm N0CALL to APRS via WIDE1-1* ctl UI^ pid F0\rx\r") << QByteArray();
        // The high four bits of the KISS byte hold a port and must not affect the result; the low
        // four bits are 0, a data frame.
        QTest::addRow("port in the KISS byte")
            << raw(1, ui("N0CALL", "p"), '\x10')
            << QByteArray("fm N0CALL to APRS ctl UI^ pid F0\rp\r") << QByteArray();
        // Neither text nor a reason: such a frame is passed over silently, unlike a damaged one.
        QTest::addRow("not a data frame")
            << raw(0, ui("N0CALL", "x"), '\x06') << QByteArray() << QByteArray();
        QTest::addRow("too short") << raw(0, "\x82\xa0") << QByteArray() << QByteArray("too short");
        QTest::addRow("no data") << AgwFrame{0, 'K', 0, {}, {}, {}} << QByteArray()
                                 << QByteArray("empty");
    }
    void rawFrames() {
        QFETCH(AgwFrame, frame);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, skipped);
        const RawMonitor m = monitorRawFrame(frame);
        QCOMPARE(m.text.value_or(QByteArray()), text);
        // The reason is a null pointer when nothing was skipped, so it is mapped to an empty
        // string before the comparison.
        QCOMPARE(QByteArray(m.skipped ? m.skipped : ""), skipped);
    }

    // On each connection: R, k, G in that order; frames of other ports left
    // out; a stream that is not AGW dropped and tried again; a lost TNC
    // reconnected.
    void againstAFakeTnc() {
        // Borrows a free port number and releases it, so that the source first meets a port where
        // nobody listens.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        AgwSource source({QStringLiteral("127.0.0.1"), port}, 2);
        source.link().setRetryInterval(100);
        QSignalSpy updates(&source, &MonitorSource::update);
        QSignalSpy statuses(&source, &MonitorSource::status);
        source.start();
        // A second line shows that the source keeps trying by itself.
        QTRY_VERIFY_WITH_TIMEOUT(countContaining(statuses, "AGW: no TNC at 127.0.0.1") >= 2,
                                 kWaitMs);

        QTcpServer tnc;
        QVERIFY(tnc.listen(QHostAddress::LocalHost, port));
        for (int round = 0; round < 2; ++round) {
            QTRY_VERIFY_WITH_TIMEOUT(tnc.hasPendingConnections(), kWaitMs);
            std::unique_ptr<QTcpSocket> client(tnc.nextPendingConnection());
            // Three requests without data, 108 bytes in all; an exact count also catches an extra
            // request.
            QTRY_COMPARE_WITH_TIMEOUT(client->bytesAvailable(), 3 * kHeaderLength, kWaitMs);
            AgwDeframer requests;
            QString kinds;
            for (const AgwFrame& f : requests.feed(client->readAll()))
                kinds += QLatin1Char(f.kind);
            QCOMPARE(kinds, QStringLiteral("RkG"));
            AgwFrame list;
            list.kind = 'G';
            list.data = "2;Port1 VHF;Port2 UHF;";
            // The frame for port 1 goes first, so if the filter let it through it would be the
            // first update and fail the comparisons below.
            client->write(encodeAgw(list) + encodeAgw(raw(0, kisstest::ui("Q0OTH", "port 1"))) +
                          encodeAgw(raw(1, kisstest::ui("N0CALL", QByteArray::number(round)))));
            QTRY_COMPARE_WITH_TIMEOUT(updates.size(), round + 1, kWaitMs);
            QVERIFY(source.hasPortList());
            if (round == 0) {
                // Garbage: a header that announces 4 GB.
                client->write(QByteArray(36, '\xff'));
                QTRY_VERIFY_WITH_TIMEOUT(countContaining(statuses, "not AGW?") == 1, kWaitMs);
            }
        }
        QCOMPARE(updates.at(0).at(0).toByteArray(),
                 QByteArray("fm N0CALL to APRS ctl UI^ pid F0\r0\r"));
        QCOMPARE(updates.at(1).at(0).toByteArray(),
                 QByteArray("fm N0CALL to APRS ctl UI^ pid F0\r1\r"));
        QCOMPARE(countContaining(statuses, "AGW: connected to 127.0.0.1"), 2);
        QCOMPARE(countContaining(statuses, "AGW: the TNC's ports: Port1 VHF; Port2 UHF"), 2);
        // Only the first round counts: the second client is destroyed when the loop ends, and no
        // event loop runs afterwards in which the source could notice.
        QCOMPARE(countContaining(statuses, "AGW: lost the TNC at 127.0.0.1"), 1);
        // Frames left out by the port filter do not count as skipped.
        QCOMPARE(source.framesSkipped(), 0u);
    }
};

// Supplies a QCoreApplication, which the sockets and timers need, without a GUI.
QTEST_GUILESS_MAIN(TstAgwSource)
#include "tst_agwsource.moc"
