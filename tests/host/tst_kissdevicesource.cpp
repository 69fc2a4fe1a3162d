// The serial KISS reader on a pty: the TNC writes to the master side, the
// source reads the slave as it would a tty.
#include "kiss/kissdevicesource.h"
#include "tests/host/kisspty.h"
#include "tests/host/kisstestframes.h"
#include "tests/host/statusspy.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace packethost::kiss;
using kisstest::countContaining;
using kisstest::kiss;
using kisstest::Pty;
using kisstest::ui;

namespace {

constexpr int kWaitMs = 10000;

} // namespace

class TstKissDeviceSource : public QObject {
    Q_OBJECT
private slots:
    void readsAPty();
    void waitsForAMissingDevice();
    void permissionIsToldOnce();
};

// A device that the user may not open: the first line names the dialout
// group, and no later one does; the tries below the ceiling are silent.
void TstKissDeviceSource::permissionIsToldOnce() {
    QTemporaryDir dir;
    QString path = dir.filePath("ttyUSB0");
    if (::geteuid() == 0) {
        // Root opens any file; sysfs still refuses it this one.
        path = QStringLiteral("/sys/kernel/notes");
        if (::access(path.toLocal8Bit().constData(), F_OK) != 0)
            QSKIP("no file that root may not open");
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(f.setPermissions({}));
    }
    KissDeviceSource source(path);
    source.setBackoff(20, 160);
    QSignalSpy statuses(&source, &KissDeviceSource::status);
    source.start();
    QTRY_VERIFY_WITH_TIMEOUT(countContaining(statuses, "(attempt 7)") == 1, kWaitMs);
    QCOMPARE(countContaining(statuses, "dialout"), 1);
    QCOMPARE(statuses.first().at(0).toString(),
             "KISS: cannot open " + path +
                 " (Permission denied): your user may not open it; add it to the dialout group "
                 "(sudo adduser $USER dialout) and log in again; trying again in 0.02 s "
                 "(attempt 1)");
    QCOMPARE(countContaining(statuses, "cannot open"), 5); // attempts 1, 4, 5, 6, 7
    QVERIFY(!source.isOpen());
}

void TstKissDeviceSource::readsAPty() {
    Pty pty;
    QVERIFY(!pty.slavePath.isEmpty());
    KissDeviceSource source(pty.slavePath);
    source.setRetryInterval(100);
    QSignalSpy updates(&source, &KissDeviceSource::update);
    QSignalSpy statuses(&source, &KissDeviceSource::status);
    source.start();
    QVERIFY(source.isOpen());
    QCOMPARE(countContaining(statuses, "reading " + pty.slavePath), 1);

    // CR, LF, XON/XOFF and ^C in the frame: the line must be raw for these to
    // come through unchanged.
    const QByteArray info("a\rb\nc\x11\x13\x03\x7f\xc0", 10);
    QVERIFY(pty.write(kiss(ui("N0CALL", info, 3)) + kiss(ui("Q0XYZ", "second"))));
    QTRY_COMPARE_WITH_TIMEOUT(updates.size(), 2, kWaitMs);
    QCOMPARE(updates.at(0).at(0).toByteArray(),
             QByteArray("fm N0CALL-3 to APRS ctl UI^ pid F0\ra\rb\rc\x11\x13\x03\x7f\xc0\r"));
    QCOMPARE(updates.at(1).at(0).toByteArray(),
             QByteArray("fm Q0XYZ to APRS ctl UI^ pid F0\rsecond\r"));

    // The TNC's end closes: the source notes it and tries to open the device
    // again, without a crash.
    pty.close();
    QTRY_VERIFY_WITH_TIMEOUT(countContaining(statuses, "lost " + pty.slavePath) == 1, kWaitMs);
    QVERIFY(!source.isOpen());
    QCOMPARE(source.framesSkipped(), 0u);
}

void TstKissDeviceSource::waitsForAMissingDevice() {
    QTemporaryDir dir;
    const QString path = dir.filePath("tnc");
    KissDeviceSource source(path);
    source.setRetryInterval(50);
    QSignalSpy statuses(&source, &KissDeviceSource::status);
    source.start();
    QTRY_VERIFY_WITH_TIMEOUT(countContaining(statuses, "cannot open " + path) >= 3, kWaitMs);
    QVERIFY(!source.isOpen());
}

QTEST_GUILESS_MAIN(TstKissDeviceSource)
#include "tst_kissdevicesource.moc"
