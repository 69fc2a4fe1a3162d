// Skimbrel's host link against packet-host: startup, live arrivals through
// Text1 and the watch filter into both views, and the host going away.
#include "hostlinkfixture.h"
#include "monitor/frmfilt.h"
#include "platform/dde/ddewire.h"
#include "platform/widgets/button3d.h"
#include "platform/widgets/linkbox.h"
#include "platform/widgets/textbox.h"
#include "tests/platform/ddeserverthread.h"
#include "tests/platform/silentobject.h"

#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <unistd.h>

using monitor::frmfilt;

namespace {

// The text goes in before the click, so that whatever runs on the click finds the new string in
// Text3. The tests call this once Load() has returned.
void watchFor(frmfilt& w, const QString& text) {
    w.Text3->setText(text);
    w.Command3D1->click();
}

// Writes lines (CR LF each) to the host as one burst, then waits, with the
// window's thread doing nothing, until some of it is received off the bus
// but not yet taken; returns how many updates that is.
quint64 sendBurstUntaken(QProcess* host, frmfilt& w, const QList<QByteArray>& lines) {
    QByteArray burst;
    for (const QByteArray& line : lines)
        burst += line.chopped(2) + "\n";
    host->write(burst);
    if (!host->waitForBytesWritten(10000))
        return 0;
    QElapsedTimer waited;
    waited.start();
    while (w.Text1->receivedCount() < 50 && waited.elapsed() < 20000)
        QThread::msleep(1);
    return w.Text1->receivedCount();
}

// Every text Text1 takes, in order.
struct Arrivals {
    // The lambda holds this object's address and the connection lasts as long as Text1, so an
    // Arrivals must stay where it was made. It is set up before Load(), so updates that come in
    // with the link are counted too.
    explicit Arrivals(frmfilt& w) {
        QObject::connect(w.Text1, &platform::LinkBox::changed, w.Text1,
                         [this, &w] { texts.append(w.Text1->text()); });
    }
    QList<QByteArray> texts;
};

// What the program writes on its standard error while it lives (a child
// started meanwhile writes there too).
class StderrCapture {
public:
    // Works on descriptor 2 itself, so it takes in output from stdio as well as from a child that
    // inherits it. The flush first sends older buffered text to the old place, and the file is
    // opened before handle() is asked, as an unopened file has no descriptor.
    StderrCapture() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        file_.open();
        ::dup2(file_.handle(), 2);
    }
    ~StderrCapture() { restore(); }
    // Ends the capture. Descriptor 2 shared the file's offset, which stands at the end of what was
    // written; without the seek readAll() would return nothing.
    QByteArray text() {
        restore();
        file_.seek(0);
        return file_.readAll();
    }

private:
    // Has an effect only once: saved_ is -1 afterwards, so the destructor does nothing after
    // text(). The flush comes before dup2, or buffered text would land on the real standard error
    // instead of in the file.
    void restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

} // namespace

class TstHostLink : public QObject {
    Q_OBJECT
private slots:
    // First in this process, so the first updates meet a client that has
    // made only blocking calls and whose event loop has not run yet.
    void tenThousandUpdatesRightAfterTheAdviseArriveInOrder() {
        HostLinkFixture f;
        QByteArray log;
        QList<QByteArray> expected;
        for (int i = 1; i <= 10000; ++i) {
            const QByteArray line =
                "Fm Q0XYZ-" + QByteArray::number(i % 16) + " #" + QByteArray::number(i);
            log += line + "\r\n";
            expected.append(line + '\r');
        }
        f.write("traffic.log", log);
        QVERIFY(f.startHost(
            {"--replay", f.dir.filePath("traffic.log"), "--rate", "0", "--wait-client"}));
        frmfilt w;
        Arrivals got(w);
        QVERIFY(w.load());
        watchFor(w, "#10000");
        QTRY_COMPARE_WITH_TIMEOUT(got.texts.size(), 10000, 60000);
        QCOMPARE(got.texts, expected);
        QCOMPARE(w.Text2->text(), QByteArray("Fm Q0XYZ-0 #10000\r\n"));
    }

    void endToEnd_data() {
        QTest::addColumn<QByteArray>("packetIni");
        QTest::addColumn<QString>("item");
        QTest::addRow("txtDDE") << QByteArray("[Monitor]\r\nMON_DDE_ENABLED=FALSE\r\n") << "txtDDE";
        QTest::addRow("labMonDDE, port character dropped")
            << QByteArray("[Monitor]\r\nMON_DDE_ENABLED=TRUE\r\n") << "labMonDDE";
        QTest::addRow("no packet.ini") << QByteArray() << "txtDDE";
    }
    void endToEnd() {
        QFETCH(QByteArray, packetIni);
        QFETCH(QString, item);
        HostLinkFixture f;
        if (!packetIni.isEmpty())
            f.write("packet.ini", packetIni);
        QProcess* host = f.startHost({"--stdin"});
        QVERIFY(host);
        frmfilt w;
        Arrivals got(w);
        QVERIFY(w.load());
        QVERIFY(w.isVisible());
        QCOMPARE(w.Text1->linkTopic(), QStringLiteral("Packet|TolvDDE"));
        QCOMPARE(w.Text1->linkItem(), item);
        QCOMPARE(w.Text1->linkMode(), 1);
        QCOMPARE(w.state.CrChar, QByteArray("\r"));
        QCOMPARE(w.state.LfChar, QByteArray("\n"));
        QVERIFY(f.messages.isEmpty());

        watchFor(w, "Q0XYZ");
        host->write("Fm Q1ABC-7 To APRS <UI pid=F0>\n"
                    "Fm Q0XYZ-9 To APRS Via WIDE1-1 <UI pid=F0>\n"
                    "!5128.27N/00418.72E>Mobile\n"
                    "Fm Q2DEF To Q0XYZ-9 <I R0 S0 pid=F0>\n");
        QTRY_COMPARE(got.texts.size(), 4);
        const QByteArray shown = "Fm Q0XYZ-9 To APRS Via WIDE1-1 <UI pid=F0>\r\n"
                                 "Fm Q2DEF To Q0XYZ-9 <I R0 S0 pid=F0>\r\n";
        QCOMPARE(w.Text2->text(), shown);
        QCOMPARE(w.Text4->text(), shown);
        QCOMPARE(f.read("skimbrel.ini"), QByteArray(HostLinkFixture::kSettings));
    }

    // Arrivals reach the window in batches. An edit of the watch first
    // takes every arrival received before it, so it ends the watch for
    // exactly those received after it, wherever in a burst it falls.
    void anEditRacingABurstEndsTheWatchExactlyThere_data() {
        QTest::addColumn<QString>("edited");
        QTest::addRow("one character deleted") << "Q0XY";
        QTest::addRow("input box cleared") << "";
        QTest::addRow("one character added") << "Q0XYZ-";
    }
    void anEditRacingABurstEndsTheWatchExactlyThere() {
        QFETCH(QString, edited);
        const int count = 600;
        HostLinkFixture f;
        QProcess* host = f.startHost({"--stdin"});
        QVERIFY(host);
        frmfilt w;
        Arrivals got(w);
        // The host's state comes on the same link, as updates of its own.
        QSignalSpy states(w.Text1, &platform::LinkBox::hostStatus);
        QVERIFY(w.load());
        watchFor(w, "Q0XYZ");
        QList<QByteArray> lines;
        for (int i = 1; i <= count; ++i)
            lines.append("Fm Q0XYZ #" + QByteArray::number(i) + "\r\n");
        const quint64 received = sendBurstUntaken(host, w, lines);
        QVERIFY(received >= 50);
        QCOMPARE(got.texts.size(), 0);

        w.Text3->setText(edited);
        const qsizetype taken = got.texts.size();
        QVERIFY2(quint64(taken + states.size()) >= received,
                 qPrintable(
                     QStringLiteral("%1 + %2 of %3").arg(taken).arg(states.size()).arg(received)));
        const QByteArray shown = lines.mid(0, taken).join();
        QCOMPARE(w.Text2->text(), shown);
        QCOMPARE(w.windowTitle(), QStringLiteral("Skimbrel V1.02"));

        QTRY_COMPARE_WITH_TIMEOUT(got.texts.size(), count, 30000);
        for (int i = 0; i < count; ++i)
            QCOMPARE(got.texts[i], lines[i].chopped(1));
        QCOMPARE(w.Text2->text(), shown);
        QCOMPARE(w.Text4->text(), shown);
    }

    // The window is woken at once only for arrivals the watch may show;
    // the misses between wait on the link's side. An edit takes those too,
    // so a new watch that matches them still sees them, in their places.
    void anEditTakesTheMissesHeldBack() {
        const int count = 600;
        HostLinkFixture f;
        QProcess* host = f.startHost({"--stdin"});
        QVERIFY(host);
        frmfilt w;
        Arrivals got(w);
        QSignalSpy states(w.Text1, &platform::LinkBox::hostStatus);
        QVERIFY(w.load());
        watchFor(w, "NOBODY");
        QList<QByteArray> lines;
        for (int i = 1; i <= count; ++i)
            lines.append("Fm Q" + QByteArray(i % 3 ? "1ABC" : "0XYZ") + " #" +
                         QByteArray::number(i) + "\r\n");
        const quint64 received = sendBurstUntaken(host, w, lines);
        QVERIFY(received >= 50);

        // Set with a new watch: what was received before it is taken first,
        // under the old watch, which shows none of it.
        w.Text3->setText(QStringLiteral("Q0XYZ"));
        w.Command3D1->click();
        const qsizetype taken = got.texts.size();
        QVERIFY2(quint64(taken + states.size()) >= received,
                 qPrintable(
                     QStringLiteral("%1 + %2 of %3").arg(taken).arg(states.size()).arg(received)));
        QCOMPARE(w.Text2->text(), QByteArray());

        QTRY_COMPARE_WITH_TIMEOUT(got.texts.size(), count, 30000);
        QByteArray shown;
        for (int i = 0; i < count; ++i) {
            QCOMPARE(got.texts[i], lines[i].chopped(1));
            if (i >= taken && lines[i].contains("Q0XYZ"))
                shown += lines[i];
        }
        QCOMPARE(w.Text2->text(), shown);
        QCOMPARE(w.Text4->text(), shown);
    }

    void twoClientsWatchingDifferentStringsEachGetEveryUpdate() {
        HostLinkFixture f;
        QProcess* host = f.startHost({"--stdin"});
        QVERIFY(host);
        frmfilt a, b;
        Arrivals gotA(a), gotB(b);
        QVERIFY(a.load());
        QVERIFY(b.load());
        watchFor(a, "Q0XYZ");
        watchFor(b, "Q1ABC");
        QByteArray input;
        for (int i = 0; i < 300; ++i)
            input += (i % 3 == 0   ? "Fm Q0XYZ-9 To APRS "
                      : i % 3 == 1 ? "Fm Q1ABC To ID "
                                   : "Fm N0CALL To CQ ") +
                     QByteArray::number(i) + "\n";
        host->write(input);
        QTRY_COMPARE(gotA.texts.size(), 300);
        QTRY_COMPARE(gotB.texts.size(), 300);
        QCOMPARE(gotA.texts, gotB.texts);
        QCOMPARE(a.Text2->text().count("Q0XYZ"), 100);
        QCOMPARE(a.Text2->text().count("Q1ABC"), 0);
        QCOMPARE(b.Text2->text().count("Q1ABC"), 100);
        QCOMPARE(b.Text4->text().count("N0CALL"), 0);
    }

    void hostAbsentEndsTheProgramWithTheMessage() {
        HostLinkFixture f;
        QVERIFY(!HostLinkFixture::hostNameOwned());
        frmfilt w;
        QVERIFY(!w.load());
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(f.messages[0].text, QString::fromLatin1(HostLinkFixture::kLinkFailed));
        QCOMPARE(f.messages[0].caption, QStringLiteral("SKIMBREL"));
        QCOMPARE(f.messages[0].parent, &w);
        QVERIFY(f.messages[0].parentVisible);
        QCOMPARE(f.endCodes.size(), 1);
        QCOMPARE(w.Text1->linkMode(), 0);
        QCOMPARE(f.read("skimbrel.ini"), QByteArray(HostLinkFixture::kSettings));
    }

    // A host that owns the name but never answers gives the same failure,
    // in a bounded time.
    void silentHostEndsTheProgramWithTheMessage() {
        HostLinkFixture f;
        QDBusConnection silent =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "silent");
        SilentObject object;
        QVERIFY(silent.registerVirtualObject(platform::dde::objectPathFor("TolvDDE"), &object));
        QVERIFY(silent.registerService("org.skimbrel.dde.Packet"));
        frmfilt w;
        QVERIFY(!w.load());
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(f.messages[0].text, QString::fromLatin1(HostLinkFixture::kLinkFailed));
        QCOMPARE(f.endCodes.size(), 1);
        silent.unregisterService("org.skimbrel.dde.Packet");
        QDBusConnection::disconnectFromBus("silent");
    }

    // The host is killed and started again: the window, the watch and the
    // views stay as they were, and the box links again by itself, on the
    // same item, so the next matching update is shown.
    void hostRestartedIsLinkedAgain_data() {
        QTest::addColumn<QByteArray>("packetIni");
        QTest::addColumn<QString>("item");
        QTest::addRow("txtDDE") << QByteArray() << "txtDDE";
        QTest::addRow("labMonDDE") << QByteArray("MON_DDE_ENABLED=TRUE\r\n") << "labMonDDE";
    }
    void hostRestartedIsLinkedAgain() {
        QFETCH(QByteArray, packetIni);
        QFETCH(QString, item);
        HostLinkFixture f;
        if (!packetIni.isEmpty())
            f.write("packet.ini", packetIni);
        QProcess* host = f.startHost({"--stdin"});
        QVERIFY(host);
        frmfilt w;
        Arrivals got(w);
        QSignalSpy closed(w.Text1, &platform::LinkBox::linkClosed);
        QSignalSpy restored(w.Text1, &platform::LinkBox::linkRestored);
        QSignalSpy status(w.Text1, &platform::LinkBox::status);
        QVERIFY(w.load());
        watchFor(w, "Q0XYZ");
        const QString caption = w.windowTitle();
        StderrCapture stderrText;
        host->write("Fm Q0XYZ before\n");
        QTRY_COMPARE(got.texts.size(), 1);
        HostLinkFixture::stopHost(*host); // SIGKILL: no goodbye
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(status.size(), 1);
        QVERIFY(status[0][0].toString().contains("lost"));
        QVERIFY(HostLinkFixture::hostGone());
        QVERIFY(!w.Text1->isLinked());

        QProcess* next = f.startHost({"--stdin"});
        QVERIFY(next);
        QTRY_COMPARE(restored.size(), 1);
        QCOMPARE(status.size(), 2);
        QVERIFY(status[1][0].toString().contains("back"));
        next->write("Fm Q0XYZ after\nFm Q1ABC other\n");
        QTRY_COMPARE(got.texts.size(), 3);
        QCOMPARE(w.Text1->linkItem(), item);
        QCOMPARE(w.Text1->linkMode(), 1);
        const QByteArray port = item == "labMonDDE" ? "1" : "";
        QCOMPARE(got.texts[1], port + "Fm Q0XYZ after\r");
        const QByteArray shown = "Fm Q0XYZ before\r\nFm Q0XYZ after\r\n";
        QCOMPARE(w.Text2->text(), shown);
        QCOMPARE(w.Text4->text(), shown);
        QCOMPARE(w.windowTitle(), caption);
        QVERIFY(w.isVisible());
        QVERIFY(f.messages.isEmpty());
        QVERIFY(f.endCodes.isEmpty());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(status.size(), 2);
        const QByteArray lines = stderrText.text();
        const QByteArray link = "skimbrel: the link to Packet|TolvDDE (" + item.toLatin1() + ")";
        QCOMPARE(lines.count(link + " is lost; waiting for the host to come back\n"), 1);
        QCOMPARE(lines.count(link + " is back\n"), 1);
        QCOMPARE(lines.count("skimbrel: "), 2);
    }

    // Another program takes the name but does not serve the item: the
    // window says so in one status line, keeps waiting, and links once a
    // real host comes.
    void unrelatedOwnerOfTheNameLeavesTheWindowWaiting() {
        HostLinkFixture f;
        QProcess* host = f.startHost({"--stdin"});
        QVERIFY(host);
        frmfilt w;
        Arrivals got(w);
        QSignalSpy restored(w.Text1, &platform::LinkBox::linkRestored);
        QSignalSpy status(w.Text1, &platform::LinkBox::status);
        QVERIFY(w.load());
        watchFor(w, "Q0XYZ");
        HostLinkFixture::stopHost(*host);
        QTRY_COMPARE(status.size(), 1);
        QVERIFY(HostLinkFixture::hostGone());

        {
            DdeServerThread other;
            QVERIFY(other.start("Packet", "TolvDDE", {"chatDDE"}));
            // The window initiated, was refused its item, and went away.
            std::atomic<int> left{0};
            other.run([&] {
                QObject::connect(other.server, &platform::dde::DdeServer::clientLeft, other.server,
                                 [&] { ++left; });
            });
            QTRY_VERIFY(left > 0);
            QTRY_COMPARE(status.size(), 2);
            QVERIFY(status[1][0].toString().contains("could not be made again (Advise: "));
            // It has given up, with nothing on its way: no restore can follow.
            QVERIFY(!w.Text1->isRelinking());
            QCOMPARE(restored.size(), 0);
            QVERIFY(!w.Text1->isLinked());
            QVERIFY(w.isVisible());
            QVERIFY(f.messages.isEmpty());
            QVERIFY(f.endCodes.isEmpty());
        }
        QVERIFY(HostLinkFixture::hostGone());
        QProcess* next = f.startHost({"--stdin"});
        QVERIFY(next);
        QTRY_COMPARE(restored.size(), 1);
        next->write("Fm Q0XYZ after\n");
        QTRY_COMPARE(got.texts, QList<QByteArray>{"Fm Q0XYZ after\r"});
        QCOMPARE(w.Text2->text(), QByteArray("Fm Q0XYZ after\r\n"));
        QCOMPARE(status.size(), 3);
        QVERIFY(status[2][0].toString().contains("is back"));
    }
};

// Qt Test runs the slots in the order of their declaration, which the first test depends on.
QTEST_MAIN(TstHostLink)
#include "tst_hostlink.moc"
