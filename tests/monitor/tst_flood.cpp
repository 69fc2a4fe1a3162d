// A flood through a real packet-host into a real main window: the window
// falls far behind the bus, and still every update arrives, once, in order.
#include "hostlinkfixture.h"
#include "monitor/frmfilt.h"
#include "platform/widgets/button3d.h"
#include "platform/widgets/linkbox.h"
#include "platform/widgets/textbox.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <sys/resource.h>

using monitor::frmfilt;

namespace {

QByteArray floodLine(int i) {
    return "Fm Q0XYZ-" + QByteArray::number(i % 16) + " To APRS #" + QByteArray::number(i);
}

long peakResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// A host that replays count flood lines at full speed once a client links.
QProcess* startFlood(HostLinkFixture& f, int count) {
    QFile log(f.dir.filePath("flood.log"));
    if (!log.open(QIODevice::WriteOnly))
        return nullptr;
    for (int i = 1; i <= count; ++i)
        log.write(floodLine(i) + "\r\n");
    log.close();
    return f.startHost({"--replay", f.dir.filePath("flood.log"), "--rate", "0", "--wait-client"});
}

} // namespace

class TstFlood : public QObject {
    Q_OBJECT
private slots:
    // Every update contains the watched text, so each one is appended to
    // both views and the window is at its slowest.
    void everyUpdateOfAFloodArrivesOnceAndInOrder() {
        const int count = 300000;
        HostLinkFixture f;
        QProcess* host = startFlood(f, count);
        QVERIFY(host);

        frmfilt w;
        int arrived = 0;
        int firstWrong = 0; // the first arrival that was not the next update
        connect(w.Text1, &platform::LinkBox::changed, this, [&] {
            ++arrived;
            // The window stops for a while, as one that is swapped out or
            // busy would, so the host runs far ahead of it; a fast window
            // alone might keep up.
            if (arrived == 1 || arrived == count / 2)
                QThread::msleep(3000);
            if (!firstWrong && w.Text1->text() != floodLine(arrived) + '\r')
                firstWrong = arrived;
        });
        // Watched before the link opens: the whole flood fits in the link's
        // backlog, and an edit of the watch first takes what was received
        // before it, under the watch before (none), so a watch set after
        // the link could come after every update.
        w.Text3->setText(QStringLiteral("Q0XYZ"));
        w.Command3D1->click();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(w.load());
        const long linkedKiB = residentKiB();

        // Bounded: a stalled link stops here instead of hanging the suite.
        QTRY_VERIFY_WITH_TIMEOUT(arrived >= count || firstWrong, 240000);
        QCOMPARE(firstWrong, 0);
        QVERIFY(f.messages.isEmpty());
        // The host leaves after the end of the replay: once the window has
        // seen it go, anything more it sent would have come before.
        QTRY_VERIFY_WITH_TIMEOUT(host->state() == QProcess::NotRunning && !w.Text1->isLinked(),
                                 30000);
        QCOMPARE(arrived, count);
        const QByteArray last = floodLine(count) + "\r\n";
        QVERIFY(w.Text2->text().endsWith(last));
        QVERIFY(w.Text4->text().endsWith(last));
        qInfo("%d updates in %lld ms; resident memory %ld KiB when linked, at most %ld KiB", count,
              timer.elapsed(), linkedKiB, peakResidentKiB());
    }

    // Each edit of the watch takes what was received so far; updates that
    // come while it does still reach the window after it, however many
    // edits fall into the flood.
    void editsDuringAFloodLoseNoUpdate() {
        const int count = 100000;
        HostLinkFixture f;
        QProcess* host = startFlood(f, count);
        QVERIFY(host);

        frmfilt w;
        int arrived = 0;
        int firstWrong = 0;
        int edits = 0;
        connect(w.Text1, &platform::LinkBox::changed, this, [&] {
            ++arrived;
            if (!firstWrong && w.Text1->text() != floodLine(arrived) + '\r')
                firstWrong = arrived;
        });
        QVERIFY(w.load());
        // An edit on every turn of the event loop for the first part of
        // the flood, then none: what the last edit left must come by itself.
        QTimer typing;
        connect(&typing, &QTimer::timeout, this, [&] {
            if (arrived >= count / 4)
                typing.stop();
            w.Text3->setText(edits++ % 2 ? QStringLiteral("Q0XYZ") : QStringLiteral("Q0XY"));
        });
        typing.start(0);
        QTRY_VERIFY_WITH_TIMEOUT(arrived >= count || firstWrong, 60000);
        QCOMPARE(firstWrong, 0);
        QCOMPARE(arrived, count);
        QVERIFY(edits > 1);
        QVERIFY(f.messages.isEmpty());
    }
};

QTEST_MAIN(TstFlood)
#include "tst_flood.moc"
