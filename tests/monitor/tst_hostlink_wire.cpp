// Skimbrel's link box against wirehost.py, a host built from docs/host-link.md's
// wire form with python3-dbus.
#include "hostlinkfixture.h"
#include "monitor/frmfilt.h"
#include "platform/widgets/button3d.h"
#include "platform/widgets/linkbox.h"
#include "platform/widgets/textbox.h"

#include <QLineEdit>
#include <QTest>

using monitor::frmfilt;

class TstHostLinkWire : public QObject {
    Q_OBJECT
private slots:
    void init() {
        host_ = std::make_unique<QProcess>();
        host_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host_->start(qEnvironmentVariable("SKIMBREL_PYTHON3"),
                     {qEnvironmentVariable("SKIMBREL_WIREHOST")});
        QVERIFY(host_->waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(HostLinkFixture::hostNameOwned(), 20000);
    }
    void cleanup() {
        // Closing the channel gives the host end of file on its standard input, its cue to leave
        // by itself; it is killed only if it is still running after 10 s.
        host_->closeWriteChannel();
        if (!host_->waitForFinished(10000))
            host_->kill();
        host_.reset();
        QVERIFY(HostLinkFixture::hostGone());
    }

    // Only the advised item, in sequence order, each once; the bytes as sent.
    void arrivalsFollowTheWireForm() {
        HostLinkFixture f;
        frmfilt w;
        QList<QByteArray> got;
        connect(w.Text1, &platform::LinkBox::changed, this, [&] { got.append(w.Text1->text()); });
        QVERIFY(w.load());
        QVERIFY(f.messages.isEmpty());
        const QList<QByteArray> script = {"first Q0XYZ\r", "second Q0XYZ\r",
                                          QByteArray("third Q0XYZ \xe9\x00\xff\r", 16),
                                          "Fm Q0XYZ-9 To APRS <UI pid=F0>\r"};
        QTRY_COMPARE(got.size(), 4);
        QCOMPARE(got, script);
        // It serves no status item: refused, and the window is as ever.
        QCOMPARE(w.windowTitle(), QStringLiteral("Skimbrel V1.02"));

        w.Text3->setText("Q0XYZ");
        w.Command3D1->click();
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("'Q0XYZ'  -:Is Being Watched For By Skimbrel V1.02"));
        host_->write("Fm N0CALL To CQ\nFm Q0XYZ-9 To Q2DEF <I R0 S0 pid=F0>\n");
        QTRY_COMPARE(got.size(), 6);
        QCOMPARE(w.Text2->text(), QByteArray("Fm Q0XYZ-9 To Q2DEF <I R0 S0 pid=F0>\r\n"));
        QCOMPARE(w.Text4->text(), w.Text2->text());
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("'Q0XYZ'  -:Is Being Watched For By Skimbrel V1.02"));
        QVERIFY(w.Text1->isLinked());
        QVERIFY(!w.sourceWatch.down());
    }

    // This host serves only "txtDDE": the "labMonDDE" that TRUE asks for is
    // refused, and that fails the link.
    void refusedItemEndsTheProgramWithTheMessage() {
        HostLinkFixture f;
        f.write("packet.ini", "MON_DDE_ENABLED=TRUE\r\n");
        frmfilt w;
        QVERIFY(!w.load());
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(f.messages[0].text, QString::fromLatin1(HostLinkFixture::kLinkFailed));
        QCOMPARE(f.messages[0].caption, QStringLiteral("SKIMBREL"));
        QCOMPARE(f.endCodes.size(), 1);
        QCOMPARE(f.read("skimbrel.ini"), QByteArray(HostLinkFixture::kSettings));
    }

private:
    std::unique_ptr<QProcess> host_;
};

QTEST_MAIN(TstHostLinkWire)
#include "tst_hostlink_wire.moc"
