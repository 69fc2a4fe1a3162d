// packet-host learns that its session bus has gone whether the bus goes
// after the host started watching or before: a bus that ends at once, as
// when a test ends it on the host's first line, must not leave it running.
#include "packethost/busgone.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

class TstBusGone : public QObject {
    Q_OBJECT
private slots:
    void toldOnce_data() {
        QTest::addColumn<bool>("goneBeforeWatched");
        QTest::newRow("the bus goes while watched") << false;
        QTest::newRow("the bus went before it was watched") << true;
    }
    void toldOnce() {
        QFETCH(bool, goneBeforeWatched);
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=" SKIMBREL_TEST_BUS_CONFIG),
                      QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY(daemon.waitForStarted());
        QTRY_VERIFY(daemon.canReadLine());
        const QString address = QString::fromUtf8(daemon.readLine().trimmed());
        const QString name = QStringLiteral("busgone-%1").arg(goneBeforeWatched);
        QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        QVERIFY(bus.isConnected());
        std::unique_ptr<packethost::BusGone> watch;
        std::unique_ptr<QSignalSpy> gone;
        auto startWatching = [&] {
            watch = std::make_unique<packethost::BusGone>(bus);
            gone = std::make_unique<QSignalSpy>(watch.get(), &packethost::BusGone::gone);
        };
        if (!goneBeforeWatched)
            startWatching();
        daemon.kill();
        QVERIFY(daemon.waitForFinished());
        if (goneBeforeWatched) {
            QTRY_VERIFY(!bus.isConnected());
            QTest::qWait(0); // the closed connection's own signal is handed out now
            startWatching();
        }
        QTRY_COMPARE(gone->size(), 1);
        watch.reset();
        QDBusConnection::disconnectFromBus(name);
    }
};

QTEST_GUILESS_MAIN(TstBusGone)
#include "tst_busgone.moc"
