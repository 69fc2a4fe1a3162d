// Skimbrel's main window and the host's source: the caption while packet-host
// (a real process on a private bus) has no TNC, has one and loses it, and a
// host that takes over with --replace.
#include "hostlinkfixture.h"
#include "monitor/frmfilt.h"
#include "platform/widgets/button3d.h"
#include "platform/widgets/linkbox.h"
#include "platform/widgets/textbox.h"
#include "tests/host/kisstestframes.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using monitor::frmfilt;

namespace {

const QString kWatched = QStringLiteral("'Q0XYZ'  -:Is Being Watched For By Skimbrel V1.02");

quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

class TstHostSource : public QObject {
    Q_OBJECT
private slots:
    void captionFollowsTheHostsSource() {
        HostLinkFixture f;
        const quint16 port = closedPort();
        QProcess* host = f.startHost({"--kiss", QStringLiteral("127.0.0.1:%1").arg(port)});
        QVERIFY(host);
        frmfilt w;
        QVERIFY(w.load());
        QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QStringLiteral("Skimbrel V1.02 (no source)"),
                                  10000);
        // A caption set meanwhile keeps the word.
        w.Text3->setText("Q0XYZ");
        w.Command3D1->click();
        QCOMPARE(w.windowTitle(), kWatched + " (no source)");

        // The TNC comes: the caption is exactly what it was, and its frame shows.
        QTcpServer tnc;
        QVERIFY(tnc.listen(QHostAddress::LocalHost, port));
        QVERIFY(tnc.waitForNewConnection(30000));
        QTcpSocket* peer = tnc.nextPendingConnection();
        QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), kWatched, 10000);
        peer->write(kisstest::kiss(kisstest::ui("Q0XYZ", "!4903.50N/07201.75W-on the air")));
        QTRY_VERIFY_WITH_TIMEOUT(w.Text2->text().contains("on the air"), 10000);

        // It goes: the word comes back.
        delete peer;
        tnc.close();
        QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), kWatched + " (no source)", 10000);

        // The link lost as well: its word wins.
        HostLinkFixture::stopHost(*host);
        QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), kWatched + " (no link)", 10000);
        QVERIFY(f.messages.isEmpty());
    }

    // A host with --replace takes over: the window links to it by itself and
    // shows its hits, with no message.
    void aReplacingHostIsLinkedByItself() {
        HostLinkFixture f;
        QProcess* old = f.startHost({"--service", "--stdin"});
        QVERIFY(old);
        frmfilt w;
        QVERIFY(w.load());
        w.Text3->setText("Q0XYZ");
        w.Command3D1->click();
        old->write("Fm Q0XYZ from the old host\n");
        QTRY_VERIFY(w.Text2->text().contains("from the old host"));

        QSignalSpy relinked(w.Text1, &platform::LinkBox::linkRestored);
        auto taker = std::make_unique<QProcess>();
        taker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        taker->start(qEnvironmentVariable("SKIMBREL_BUILD_DIR") + "/host/packet-host",
                     {"--replace", "--stdin"});
        QVERIFY(old->waitForFinished(10000));
        QCOMPARE(old->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(relinked.size(), 1, 10000);
        QCOMPARE(w.windowTitle(), kWatched);
        taker->write("Fm Q0XYZ from the new host\n");
        QTRY_VERIFY_WITH_TIMEOUT(w.Text2->text().contains("from the new host"), 10000);
        QCOMPARE(w.windowTitle(), kWatched);
        QVERIFY(f.messages.isEmpty());
        QVERIFY(f.endCodes.isEmpty());
        f.hosts.push_back(std::move(taker));
    }
};

QTEST_MAIN(TstHostSource)
#include "tst_hostsource.moc"
