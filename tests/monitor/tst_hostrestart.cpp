// Skimbrel's main window through a restart of its host: packet-host killed
// while a watch is set, a new one started, and programs that take the
// host's bus name without serving the link in between.
#include "hostlinkfixture.h"
#include "monitor/frmfilt.h"
#include "monitor/hostrelink.h"
#include "platform/button3d.h"
#include "platform/linkbox.h"
#include "platform/textbox.h"

#include <QLineEdit>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using monitor::frmfilt;

namespace {

const QByteArray kLost = "skimbrel: the link to the host is lost; the watch goes on and links "
                         "again when a host owns org.skimbrel.dde.Packet";
const QByteArray kRefusedStart =
    "skimbrel: org.skimbrel.dde.Packet has an owner that does not serve the link (";
const QByteArray kRefusedEnd = "); still waiting for a host";

QByteArray back(const char* item) {
    return QByteArray("skimbrel: linked to the host again (Packet|TolvDDE, item ") + item + ")";
}

// This process's standard error goes to a file while it lives; lines()
// gives the ones Skimbrel wrote (hosts started meanwhile write there too).
class StderrCapture {
public:
    StderrCapture() {
        QVERIFY(file_.open());
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(file_.handle(), 2);
    }
    ~StderrCapture() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    QList<QByteArray> lines() const {
        std::fflush(stderr);
        QFile f(file_.fileName());
        QList<QByteArray> ours;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("skimbrel: "))
                    ours.append(line);
        return ours;
    }

private:
    QTemporaryFile file_;
    int saved_ = -1;
};

void watchFor(frmfilt& w, const QString& text) {
    w.Text3->setText(text);
    w.Command3D1->click();
}

// How many texts Text1 has taken.
struct ArrivalCount {
    explicit ArrivalCount(frmfilt& w) {
        QObject::connect(w.Text1, &platform::LinkBox::changed, w.Text1, [this] { ++n; });
    }
    int n = 0;
};

} // namespace

class TstHostRestart : public QObject {
    Q_OBJECT
private slots:
    void hostRestartLinksAgainOnTheSameItem_data() {
        QTest::addColumn<QByteArray>("packetIni");
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<bool>("newHostAtOnce");
        QTest::addRow("txtDDE") << QByteArray("MON_DDE_ENABLED=FALSE\r\n") << QByteArray("txtDDE")
                                << false;
        QTest::addRow("labMonDDE, port character still dropped")
            << QByteArray("[Monitor]\r\nMON_DDE_ENABLED=TRUE\r\n") << QByteArray("labMonDDE")
            << false;
        // The new host may own the name before this window hears that the
        // old one left.
        QTest::addRow("new host started at once") << QByteArray() << QByteArray("txtDDE") << true;
    }
    void hostRestartLinksAgainOnTheSameItem() {
        QFETCH(QByteArray, packetIni);
        QFETCH(QByteArray, item);
        QFETCH(bool, newHostAtOnce);
        HostLinkFixture f;
        if (!packetIni.isEmpty())
            f.write("packet.ini", packetIni);
        StderrCapture err;
        QProcess* host = f.startHost({"--stdin"});
        QVERIFY(host);
        frmfilt w;
        ArrivalCount got(w);
        QVERIFY(w.Load());
        watchFor(w, "Q0XYZ");
        const QString caption = w.windowTitle();
        QVERIFY(caption.contains("Is Being Watched For"));
        host->write("Fm Q0XYZ-1 before\nFm Q1ABC other\n");
        QTRY_COMPARE(got.n, 2);
        QByteArray shown = "Fm Q0XYZ-1 before\r\n";
        QCOMPARE(w.Text2->text(), shown);

        QList<QByteArray> expected;
        for (int round = 1; round <= 2; ++round) {
            HostLinkFixture::stopHost(*host); // SIGKILL: no goodbye
            expected << kLost;
            if (!newHostAtOnce)
                QTRY_COMPARE(err.lines(), expected);
            QVERIFY(HostLinkFixture::hostGone());
            host = f.startHost({"--stdin", "--wait-client"});
            QVERIFY(host);
            const QByteArray line = "Fm Q0XYZ-2 after restart " + QByteArray::number(round);
            host->write("Fm Q2DEF not shown\n" + line + "\n");
            shown += line + "\r\n";
            QTRY_COMPARE(w.Text2->text(), shown);
            QCOMPARE(w.Text4->text(), shown);
            QCOMPARE(got.n, 2 + 2 * round);
            expected << back(item);
            QCOMPARE(err.lines(), expected);
            QCOMPARE(w.Text1->linkItem(), QString::fromLatin1(item));
            QCOMPARE(w.Text1->linkMode(), 1);
            QCOMPARE(w.windowTitle(), caption);
            QCOMPARE(w.state.WatchText, QByteArray("Q0XYZ"));
            QVERIFY(w.isVisible());
            QVERIFY(f.messages.isEmpty());
            QVERIFY(f.endCodes.isEmpty());
        }
        QCOMPARE(f.read("skimbrel.ini"), QByteArray(HostLinkFixture::kSettings));
    }

    void aNameOwnerThatDoesNotServeTheLinkLeavesItWaiting_data() {
        QTest::addColumn<QString>("mode");
        QTest::addRow("refuses the advise") << "refuse-advise";
        QTest::addRow("serves no topic") << "no-topic";
        QTest::addRow("answers nothing") << "silent";
    }
    void aNameOwnerThatDoesNotServeTheLinkLeavesItWaiting() {
        QFETCH(QString, mode);
        HostLinkFixture f;
        StderrCapture err;
        QProcess* host = f.startHost({"--stdin"});
        QVERIFY(host);
        frmfilt w;
        ArrivalCount got(w);
        QVERIFY(w.Load());
        watchFor(w, "Q0XYZ");
        host->write("Fm Q0XYZ before\n");
        QTRY_COMPARE(got.n, 1);
        HostLinkFixture::stopHost(*host);
        QTRY_COMPARE(err.lines(), QList<QByteArray>{kLost});
        QVERIFY(HostLinkFixture::hostGone());

        QProcess squatter;
        squatter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        squatter.start(qEnvironmentVariable("SKIMBREL_PYTHON3"),
                       {qEnvironmentVariable("SKIMBREL_NAMESQUATTER"), mode});
        QVERIFY(squatter.waitForReadyRead(10000));
        QCOMPARE(squatter.readLine().trimmed(), QByteArray("owned"));
        QTRY_COMPARE_WITH_TIMEOUT(err.lines().size(), 2, 10000);
        const QByteArray refused = err.lines().at(1);
        QVERIFY2(refused.startsWith(kRefusedStart) && refused.endsWith(kRefusedEnd),
                 refused.constData());
        auto* relink = w.Text1->findChild<monitor::HostRelink*>();
        QVERIFY(relink);
        QVERIFY(relink->isWaiting());
        QVERIFY(w.isVisible());
        QVERIFY(f.messages.isEmpty());
        QVERIFY(f.endCodes.isEmpty());
        QCOMPARE(w.Text2->text(), QByteArray("Fm Q0XYZ before\r\n"));

        // The squatter leaves; a real host follows.
        squatter.closeWriteChannel();
        QVERIFY(squatter.waitForFinished(10000));
        QVERIFY(HostLinkFixture::hostGone());
        QCOMPARE(err.lines().size(), 2); // nothing is tried while the name has no owner
        host = f.startHost({"--stdin", "--wait-client"});
        QVERIFY(host);
        host->write("Fm Q0XYZ after\n");
        QTRY_COMPARE(w.Text2->text(), QByteArray("Fm Q0XYZ before\r\nFm Q0XYZ after\r\n"));
        QCOMPARE(w.Text4->text(), w.Text2->text());
        QCOMPARE(err.lines(), (QList<QByteArray>{kLost, refused, back("txtDDE")}));
        QVERIFY(!relink->isWaiting());
        QVERIFY(f.messages.isEmpty());
        QVERIFY(f.endCodes.isEmpty());
    }
};

QTEST_MAIN(TstHostRestart)
#include "tst_hostrestart.moc"
