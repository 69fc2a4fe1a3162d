// The host's status line read, and what the window makes of it: down or not,
// and each loss and return told once.
#include "monitor/core/sourcewatch.h"

#include <QSignalSpy>
#include <QTest>

using monitor::HostSourceStatus;
using monitor::SourceWatch;
using State = HostSourceStatus::State;

class TstSourceWatch : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<State>("state");
        QTest::addColumn<QByteArray>("sentence");
        QTest::addRow("lost") << QByteArray("lost KISS localhost:8001: no TNC; trying again\r")
                              << State::Lost
                              << QByteArray("KISS localhost:8001: no TNC; trying again");
        QTest::addRow("up") << QByteArray("up demo traffic: sending") << State::Up
                            << QByteArray("demo traffic: sending");
        QTest::addRow("connecting")
            << QByteArray("connecting x") << State::Connecting << QByteArray("x");
        QTest::addRow("ended, 8-bit") << QByteArray("ended replay of /t\xe9st: end") << State::Ended
                                      << QByteArray("replay of /t\xe9st: end");
        QTest::addRow("a word alone") << QByteArray("up") << State::Up << QByteArray();
        QTest::addRow("an unknown word")
            << QByteArray("sleeping zzz") << State::Unknown << QByteArray();
        QTest::addRow("upper case is not the word")
            << QByteArray("UP x") << State::Unknown << QByteArray();
        QTest::addRow("empty") << QByteArray() << State::Unknown << QByteArray();
    }
    void parse() {
        QFETCH(QByteArray, line);
        QFETCH(State, state);
        QFETCH(QByteArray, sentence);
        const HostSourceStatus status = monitor::parseHostSourceStatus(line);
        QCOMPARE(status.state, state);
        QCOMPARE(status.sentence, sentence);
    }

    // A host with several sources counts them; up while any is, and a loss
    // of some is told apart from a loss of all.
    void severalSources() {
        const HostSourceStatus counted =
            monitor::parseHostSourceStatus("up 2 of 3 sources up; source 1, up a: fine");
        QCOMPARE(counted.state, State::Up);
        QCOMPARE(counted.sourcesUp, 2);
        QCOMPARE(counted.sources, 3);
        QVERIFY(counted.partlyUp());
        for (const char* line : {"up KISS a: 2 of 3 sources up", "up 4 of 3 sources up; x",
                                 "up two of 3 sources up; x", "up 1 of 1 sources up; x"})
            QCOMPARE(monitor::parseHostSourceStatus(line).sources, -1);

        SourceWatch watch;
        QSignalSpy down(&watch, &SourceWatch::downChanged);
        QSignalSpy lost(&watch, &SourceWatch::lost);
        QSignalSpy partly(&watch, &SourceWatch::partlyLost);
        QSignalSpy back(&watch, &SourceWatch::back);
        // Coming up one after another at the start is no loss.
        watch.statusArrived("up 1 of 2 sources up; source 2, connecting b");
        watch.statusArrived("up 2 of 2 sources up; all");
        QCOMPARE(partly.size() + back.size() + lost.size(), 0);
        watch.statusArrived("up 1 of 2 sources up; source 2, lost b: gone");
        watch.statusArrived("up 1 of 2 sources up; source 2, lost b: gone again");
        QCOMPARE(partly.size(), 1);
        QCOMPARE(partly[0][0].toByteArray(),
                 QByteArray("1 of 2 sources up; source 2, lost b: gone"));
        QVERIFY(!watch.down());
        watch.statusArrived("up 2 of 2 sources up; all");
        QCOMPARE(back.size(), 1);
        // All lost is the loss it always was; coming back partly says so.
        watch.statusArrived("lost 0 of 2 sources up; none");
        QVERIFY(watch.down());
        QCOMPARE(lost.size(), 1);
        watch.statusArrived("up 1 of 2 sources up; one");
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[1][0].toByteArray(), QByteArray("1 of 2 sources up; one"));
        watch.statusArrived("up 2 of 2 sources up; all");
        QCOMPARE(back.size(), 3);
        QCOMPARE(partly.size(), 1);
        QCOMPARE(down.size(), 2);
    }

    void lossAndReturnAreToldOnce() {
        SourceWatch watch;
        QSignalSpy down(&watch, &SourceWatch::downChanged);
        QSignalSpy lost(&watch, &SourceWatch::lost);
        QSignalSpy back(&watch, &SourceWatch::back);
        watch.statusArrived("up a: fine");
        QVERIFY(!watch.down());
        watch.statusArrived("lost a: gone; trying again in 2 s");
        watch.statusArrived("lost a: gone; trying again in 60 s");
        QVERIFY(watch.down());
        QCOMPARE(down.size(), 1);
        QCOMPARE(lost.size(), 1);
        QCOMPARE(lost[0][0].toByteArray(), QByteArray("a: gone; trying again in 2 s"));
        watch.statusArrived("up a: connected");
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0][0].toByteArray(), QByteArray("a: connected"));
        watch.statusArrived("ended a: the log has ended");
        QCOMPARE(lost.size(), 2);
        QCOMPARE(down.size(), 3);
    }

    // A link lost takes the status with it; the next host's first word
    // decides, and a return is told only after a loss that was told.
    void aLostLinkForgetsTheStatus() {
        SourceWatch watch;
        QSignalSpy lost(&watch, &SourceWatch::lost);
        QSignalSpy back(&watch, &SourceWatch::back);
        watch.statusArrived("lost a: gone");
        watch.linkClosed();
        QVERIFY(!watch.down());
        watch.statusArrived("lost b: gone too");
        QVERIFY(watch.down());
        QCOMPARE(lost.size(), 1); // the same loss, still told
        watch.linkClosed();
        watch.statusArrived("up b: connected");
        QCOMPARE(back.size(), 1);
        // A host without a status says nothing at all.
        watch.linkClosed();
        QVERIFY(!watch.down());
        QCOMPARE(lost.size(), 1);
    }

    // Connecting is not a loss at first; past the grace it is.
    void connectingTooLongIsDown() {
        SourceWatch quick(50);
        QSignalSpy lost(&quick, &SourceWatch::lost);
        quick.statusArrived("connecting a: connecting");
        QVERIFY(!quick.down());
        QVERIFY(lost.wait(5000));
        QVERIFY(quick.down());
        QCOMPARE(lost[0][0].toByteArray(), QByteArray("a: connecting"));

        SourceWatch slow(60000);
        QSignalSpy down(&slow, &SourceWatch::downChanged);
        slow.statusArrived("connecting a: connecting");
        slow.statusArrived("up a: connected");
        QVERIFY(!slow.down());
        QCOMPARE(down.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstSourceWatch)
#include "tst_sourcewatch.moc"
