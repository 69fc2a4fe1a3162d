// The KISS-over-TCP client against a small fake TNC on 127.0.0.1: waiting
// for a TNC that is not listening yet, skipping bad frames, and coming back
// after the TNC goes away.
#include "kiss/kisstcpsource.h"
#include "tests/host/faketnc.h"
#include "tests/host/kisstestframes.h"
#include "tests/host/statusspy.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace packethost::kiss;
using kisstest::countContaining;
using kisstest::FakeTnc;
using kisstest::freePort;
using kisstest::kiss;
using kisstest::ui;

namespace {

constexpr int kWaitMs = 10000;

QByteArray monitored(const char* source, const char* info) {
    return "fm " + QByteArray(source) + " to APRS ctl UI^ pid F0\r" + info + '\r';
}

} // namespace

class TstKissTcpSource : public QObject {
    Q_OBJECT
private slots:
    void waitsSkipsAndReconnects();
    void quietAgainstAClosedPort();
};

// Nothing listens: the first failed attempt is told, then none until the
// wait has reached its ceiling, and from then on every one (the waits are
// those of 2 s to 60 s, a hundredth of them).
void TstKissTcpSource::quietAgainstAClosedPort() {
    const quint16 port = freePort();
    QVERIFY(port != 0);
    KissTcpSource source({QStringLiteral("127.0.0.1"), port});
    source.setBackoff(20, 600);
    QSignalSpy statuses(&source, &KissTcpSource::status);
    source.start();
    QTRY_VERIFY_WITH_TIMEOUT(countContaining(statuses, "(attempt 8)") == 1, kWaitMs);
    QStringList told;
    for (const QList<QVariant>& args : statuses)
        told << args.at(0).toString();
    const QString refused = QStringLiteral("KISS: no TNC at 127.0.0.1:%1 (Connection refused); "
                                           "trying again in %2 (attempt %3)")
                                .arg(port);
    QCOMPARE(told.mid(0, 5),
             (QStringList{QStringLiteral("KISS: connecting to 127.0.0.1:%1").arg(port),
                          refused.arg("0.02 s").arg(1), refused.arg("0.6 s").arg(6),
                          refused.arg("0.6 s").arg(7), refused.arg("0.6 s").arg(8)}));
}

void TstKissTcpSource::waitsSkipsAndReconnects() {
    const quint16 port = freePort();
    QVERIFY(port != 0);
    const QString where = QStringLiteral("127.0.0.1:%1").arg(port);

    KissTcpSource source({QStringLiteral("127.0.0.1"), port});
    source.setRetryInterval(100);
    QSignalSpy updates(&source, &KissTcpSource::update);
    QSignalSpy statuses(&source, &KissTcpSource::status);
    source.start();

    // No TNC yet: it keeps trying and says so.
    QTRY_VERIFY_WITH_TIMEOUT(countContaining(statuses, "no TNC at " + where) >= 3, kWaitMs);
    QVERIFY(!source.isConnected());
    QCOMPARE(updates.size(), 0);

    // The TNC comes up: one frame in two writes, a corrupt frame, a frame with
    // FEND and FESC in its info field.
    FakeTnc tnc;
    QVERIFY(tnc.listen(port));
    QVERIFY(tnc.waitForClient());
    QTRY_VERIFY_WITH_TIMEOUT(source.isConnected(), kWaitMs);
    QCOMPARE(countContaining(statuses, "connected to " + where), 1);
    const QByteArray first = kiss(ui("N0CALL", "one"));
    QSignalSpy received(&source.link(), &packethost::ReconnectingSocket::received);
    tnc.send(first.left(9));
    QVERIFY(received.wait(kWaitMs)); // read apart from the rest
    tnc.send(first.mid(9));
    tnc.send(kiss(QByteArray("\x82\xa0", 2)));
    tnc.send(kiss(ui("Q0XYZ", "\xc0\xdb")));
    QTRY_COMPARE_WITH_TIMEOUT(updates.size(), 2, kWaitMs);
    QCOMPARE(source.framesSkipped(), 1u);
    QCOMPARE(countContaining(statuses, "skipped a frame (too short)"), 1);

    // It goes away in the middle of a frame, and stays away for a while.
    received.clear();
    tnc.send(kiss(ui("N0CALL", "cut")).left(12));
    QVERIFY(received.wait(kWaitMs));
    tnc.goAway();
    QTRY_VERIFY_WITH_TIMEOUT(countContaining(statuses, "lost the TNC at " + where) == 1, kWaitMs);
    const int refusedBefore = countContaining(statuses, "no TNC at " + where);
    QTRY_VERIFY_WITH_TIMEOUT(countContaining(statuses, "no TNC at " + where) >= refusedBefore + 2,
                             kWaitMs);
    QCOMPARE(source.framesSkipped(), 2u);

    // Back again: traffic resumes on the same source.
    FakeTnc again;
    QVERIFY(again.listen(port));
    QVERIFY(again.waitForClient());
    QTRY_VERIFY_WITH_TIMEOUT(source.isConnected(), kWaitMs);
    again.send(kiss(ui("N0CALL", "two", 9)));
    QTRY_COMPARE_WITH_TIMEOUT(updates.size(), 3, kWaitMs);

    const QList<QByteArray> expected{monitored("N0CALL", "one"), monitored("Q0XYZ", "\xc0\xdb"),
                                     monitored("N0CALL-9", "two")};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(updates.at(i).at(0).toByteArray(), expected.at(i));
    QCOMPARE(source.framesMonitored(), 3u);
    QCOMPARE(countContaining(statuses, "connected to " + where), 2);
}

QTEST_GUILESS_MAIN(TstKissTcpSource)
#include "tst_kisstcpsource.moc"
