// Skimbrel's main window through a restart of its host: packet-host killed
// while a watch is set, a new one started, and programs that take the
// host's bus name without serving the link in between.
#include "hostlinkfixture.h"
#include "monitor/frmfilt.h"
#include "platform/widgets/button3d.h"
#include "platform/widgets/linkbox.h"
#include "platform/widgets/textbox.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using monitor::frmfilt;
using platform::LinkBox;

namespace {

// The status lines as Skimbrel must write them. lost() and back() give whole lines and are
// compared for equality; failed() stops at the opening parenthesis because the reason that follows
// differs with each kind of failure.
QByteArray lost(const QByteArray& item) {
    return "skimbrel: the link to Packet|TolvDDE (" + item +
           ") is lost; waiting for the host to come back";
}
QByteArray back(const QByteArray& item) {
    return "skimbrel: the link to Packet|TolvDDE (" + item + ") is back";
}
QByteArray failed(const QByteArray& item) {
    return "skimbrel: the link to Packet|TolvDDE (" + item + ") could not be made again (";
}

// Counts the paint events sent to one widget. The filter returns false, so the widget still gets
// each event and paints as usual.
struct PaintCount : QObject {
    explicit PaintCount(QWidget& w) { w.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++n;
        return false;
    }
    int n = 0;
};

// This process's standard error goes to a file while it lives; lines()
// gives the ones Skimbrel wrote (hosts started meanwhile write there too).
class StderrCapture {
public:
    // Descriptor 2 itself is replaced, not just the stdio stream, so child processes with a
    // forwarded error channel inherit the file too. The flush comes first so that text already
    // buffered goes to the old destination.
    StderrCapture() {
        QVERIFY(file_.open());
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(file_.handle(), 2);
    }
    // Flushed before the descriptor is put back, or text still buffered would go to the real
    // standard error instead of the file.
    ~StderrCapture() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    // Opens the file a second time by name, so reading has its own position and does not move the
    // one that descriptor 2 writes at. It can therefore be called again and again while output
    // goes on, and gives the whole history each time.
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

// The text must be in place before the click that sets the watch, since an edit made afterwards
// ends it.
void watchFor(frmfilt& w, const QString& text) {
    w.Text3->setText(text);
    w.Command3D1->click();
}

// How many texts Text1 has taken.
struct ArrivalCount {
    // Counts every arrival, watched for or not, so it can run ahead of what Text2 shows. The
    // lambda holds this object's address, so the counter must not be moved or copied in its place.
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
        QVERIFY(w.load());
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
            expected << lost(item);
            if (!newHostAtOnce) {
                QTRY_COMPARE(err.lines(), expected);
                QCOMPARE(w.windowTitle(), caption + " (no link)");
            }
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
        QTest::addColumn<QByteArrayList>("calls"); // what the window asked it
        QTest::addColumn<QByteArray>("why");       // in the attempt's status line
        QTest::addRow("refuses the advise")
            << "refuse-advise" << QByteArrayList{"call Initiate", "call Advise", "call Terminate"}
            << QByteArray("(Advise: this program serves no monitor text "
                          "(org.skimbrel.dde.Error.UnknownItem))");
        QTest::addRow("serves no topic")
            << "no-topic" << QByteArrayList{"call Initiate"}
            << QByteArray("(org.freedesktop.DBus.Error.UnknownMethod))");
        // The window paints and takes keys while the call waits its time out.
        QTest::addRow("answers nothing") << "silent" << QByteArrayList{"call Initiate"}
                                         << QByteArray("(org.freedesktop.DBus.Error.NoReply))");
    }
    void aNameOwnerThatDoesNotServeTheLinkLeavesItWaiting() {
        QFETCH(QString, mode);
        QFETCH(QByteArrayList, calls);
        QFETCH(QByteArray, why);
        HostLinkFixture f;
        StderrCapture err;
        QProcess* host = f.startHost({"--stdin"});
        QVERIFY(host);
        frmfilt w;
        ArrivalCount got(w);
        QVERIFY(w.load());
        watchFor(w, "Q0XYZ");
        const QString caption = w.windowTitle();
        host->write("Fm Q0XYZ before\n");
        QTRY_COMPARE(got.n, 1);
        HostLinkFixture::stopHost(*host);
        QTRY_COMPARE(err.lines(), QList<QByteArray>{lost("txtDDE")});
        QVERIFY(HostLinkFixture::hostGone());

        QProcess squatter;
        squatter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        squatter.start(qEnvironmentVariable("SKIMBREL_PYTHON3"),
                       {qEnvironmentVariable("SKIMBREL_NAMESQUATTER"), mode});
        QByteArray out;
        auto said = [&] {
            out += squatter.readAllStandardOutput();
            QByteArrayList lines = out.split('\n');
            lines.removeAll("");
            return lines;
        };
        QTRY_VERIFY_WITH_TIMEOUT(said().contains("call Initiate"), 10000);
        if (mode == "silent") {
            // While the call waits for its answer, the window takes keys
            // (an edit ends the watch; the caption still says the link is
            // lost) and paints.
            QVERIFY(w.Text1->isRelinking());
            PaintCount painted(w);
            QCoreApplication::postEvent(
                w.Text3, new QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, "k"));
            QTRY_COMPARE(w.Text3->text(), QStringLiteral("Q0XYZk"));
            QCOMPARE(w.windowTitle(), QStringLiteral("Skimbrel V1.02 (no link)"));
            QCoreApplication::postEvent(
                w.Text3, new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier));
            QTRY_COMPARE(w.Text3->text(), QStringLiteral("Q0XYZ"));
            w.Command3D1->click();
            QCOMPARE(w.windowTitle(), caption + " (no link)");
            w.update();
            QTRY_VERIFY(painted.n > 0);
            QVERIFY(w.Text1->isRelinking());
            QCOMPARE(err.lines(), QList<QByteArray>{lost("txtDDE")});
        }
        QTRY_COMPARE_WITH_TIMEOUT(err.lines().size(), 2, 10000);
        QVERIFY2(err.lines()[1].startsWith(failed("txtDDE")) &&
                     err.lines()[1].endsWith(why + "; waiting for the next host"),
                 err.lines()[1].constData());
        // It has given up, with no call on its way: what the squatter got
        // is all it gets.
        QVERIFY(!w.Text1->isLinked());
        QVERIFY(!w.Text1->isRelinking());
        QTRY_COMPARE(said(), QByteArrayList{"owned"} + calls);
        QVERIFY(w.isVisible());
        QVERIFY(f.messages.isEmpty());
        QVERIFY(f.endCodes.isEmpty());
        QCOMPARE(w.Text2->text(), QByteArray("Fm Q0XYZ before\r\n"));
        QCOMPARE(w.windowTitle(), caption + " (no link)");
        const QByteArray attempt = err.lines()[1];

        // The squatter leaves; a real host follows.
        squatter.closeWriteChannel();
        QVERIFY(squatter.waitForFinished(10000));
        QVERIFY(HostLinkFixture::hostGone());
        host = f.startHost({"--stdin", "--wait-client"});
        QVERIFY(host);
        host->write("Fm Q0XYZ after\n");
        QTRY_COMPARE(w.Text2->text(), QByteArray("Fm Q0XYZ before\r\nFm Q0XYZ after\r\n"));
        QCOMPARE(w.Text4->text(), w.Text2->text());
        QCOMPARE(err.lines(), (QList<QByteArray>{lost("txtDDE"), attempt, back("txtDDE")}));
        QVERIFY(w.Text1->isLinked());
        QCOMPARE(w.windowTitle(), caption);
        QVERIFY(f.messages.isEmpty());
        QVERIFY(f.endCodes.isEmpty());
    }

    // A program that takes and frees the name 60 times in 6 s gets an
    // attempt at most every 2 s, each told once; the window links to the
    // host that comes after it.
    void aFlappingOwnerMakesNoStorm() {
        HostLinkFixture f;
        StderrCapture err;
        QProcess* host = f.startHost({"--stdin"});
        QVERIFY(host);
        frmfilt w;
        QVERIFY(w.load());
        watchFor(w, "Q0XYZ");
        HostLinkFixture::stopHost(*host);
        QTRY_COMPARE(err.lines(), QList<QByteArray>{lost("txtDDE")});
        QVERIFY(HostLinkFixture::hostGone());

        QElapsedTimer clock;
        clock.start();
        QProcess squatter;
        squatter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        squatter.start(qEnvironmentVariable("SKIMBREL_PYTHON3"),
                       {qEnvironmentVariable("SKIMBREL_NAMESQUATTER"), "flap", "60"});
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += squatter.readAllStandardOutput()).contains("flapped"),
                                 30000);
        // An owner change not yet tried may still have its attempt. A sleep,
        // as the test is about time: attempts per span of it.
        QTest::qWait(LinkBox::kRelinkSpacingMs + 500);
        const qint64 spent = clock.elapsed();
        const QList<QByteArray> lines = err.lines();
        const qsizetype attempts = lines.size() - 1;
        for (qsizetype i = 1; i < lines.size(); ++i)
            QVERIFY2(lines[i].startsWith(failed("txtDDE")), lines[i].constData());
        qInfo("%lld attempts in %lld ms", qlonglong(attempts), spent);
        QVERIFY(attempts >= 1);
        QVERIFY2(attempts <= spent / LinkBox::kRelinkSpacingMs + 1,
                 qPrintable(QStringLiteral("%1 attempts in %2 ms").arg(attempts).arg(spent)));
        QVERIFY(out.count("call Initiate") <= attempts);
        QVERIFY(!w.Text1->isLinked());

        squatter.closeWriteChannel();
        QVERIFY(squatter.waitForFinished(10000));
        host = f.startHost({"--stdin", "--wait-client"});
        QVERIFY(host);
        host->write("Fm Q0XYZ after\n");
        QTRY_COMPARE(w.Text2->text(), QByteArray("Fm Q0XYZ after\r\n"));
        QCOMPARE(err.lines().size(), lines.size() + 1);
        QCOMPARE(err.lines().last(), back("txtDDE"));
        QVERIFY(f.messages.isEmpty());
        QVERIFY(f.endCodes.isEmpty());
    }
};

QTEST_MAIN(TstHostRestart)
#include "tst_hostrestart.moc"
