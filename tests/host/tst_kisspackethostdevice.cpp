// packet-host --kiss-device on a pty: a link client receives the monitor text
// of every frame the TNC writes.
#include "tests/host/kisspackethost.h"
#include "tests/host/kisspty.h"
#include "tests/host/kisstestframes.h"

using kisstest::kiss;
using kisstest::ui;
using kisstest::waitFor;

// Runs packet-host on the slave end of a pty, writes KISS frames to the pty and compares what a
// link client receives, with the host's log as evidence for the frame that yields no text.
class TstKissPacketHostDevice : public QObject {
    Q_OBJECT
private slots:
    void monitorsAPty();
};

void TstKissPacketHostDevice::monitorsAPty() {
    // Declared before the host, so it is destroyed after it.
    kisstest::Pty pty;
    QVERIFY(!pty.slavePath.isEmpty());
    const QString slave = pty.slavePath;

    kisstest::PacketHost host;
    QString error;
    QVERIFY2(host.start({"--kiss-device", slave}, &error),
             qPrintable(error + '\n' + QString::fromLocal8Bit(host.log())));
    // The line is raw once packet-host says it reads it.
    QVERIFY2(
        waitFor([&] { return host.log().contains("KISS: reading " + slave.toLocal8Bit()); }, 10000),
        host.log().constData());

    // Three frames in one write: a good one, one of a single byte, and one whose info holds 0xC0,
    // the KISS frame delimiter.
    const QByteArray bytes = kiss(ui("N0CALL", "one\r\n", 5)) + kiss(QByteArray("\x82", 1)) +
                             kiss(ui("Q0XYZ", "two\xc0"));
    QVERIFY(pty.write(bytes));
    QVERIFY2(waitFor([&] { return host.received().size() >= 2; }, 10000), host.log().constData());
    // "one\r\n" arrives with a single CR, and "two\xc0" gains one.
    QCOMPARE(host.received(), (QList<QByteArray>{"fm N0CALL-5 to APRS ctl UI^ pid F0\rone\r",
                                                 "fm Q0XYZ to APRS ctl UI^ pid F0\rtwo\xc0\r"}));
    QVERIFY(host.log().contains("KISS: skipped a frame (too short); 1 skipped so far"));
    QVERIFY(host.running());
}

QTEST_GUILESS_MAIN(TstKissPacketHostDevice)
#include "tst_kisspackethostdevice.moc"
