// The reconnect back-off of the KISS, serial KISS and AGW sources, on a clock
// that the test moves: waits, their start over, and which events are told.
#include "common/retryschedule.h"

#include <QTest>

using packethost::RetrySchedule;

namespace {
// One event a step: "f" a failed try, "c@T" connected at T ms, "l@T" lost at T ms.
struct Step {
    QByteArray event;
    qint64 waitMs; // expected wait after the event; -1 after "c"
    bool told;
};
} // namespace

// Lets a list of steps be kept in a QVariant, which is how Qt Test stores a column.
Q_DECLARE_METATYPE(QList<Step>)

class TstRetrySchedule : public QObject {
    Q_OBJECT
private slots:
    void schedule_data() {
        QTest::addColumn<QList<Step>>("steps");
        // The wait doubles from 2 s; after 32 s it would be 64 s and is held at 60 s. From there
        // on each failure is told again.
        QTest::addRow("never there: told once, then once the wait is 60 s, every try")
            << QList<Step>{{"f", 2000, true},   {"f", 4000, false},  {"f", 8000, false},
                           {"f", 16000, false}, {"f", 32000, false}, {"f", 60000, true},
                           {"f", 60000, true},  {"f", 60000, true}};
        // Connected from 20000 to 80000, exactly 60 s, so the wait starts over at 2 s. The failed
        // tries after the loss are silent because the loss itself was told.
        QTest::addRow("lost after a minute: the loss is told, 2 s again, silent tries")
            << QList<Step>{
                   {"f", 2000, true},      {"f", 4000, false},      {"f", 8000, false},
                   {"c@20000", -1, false}, {"l@80000", 2000, true}, {"f", 4000, false},
                   {"f", 8000, false},     {"c@100000", -1, false}, {"l@160000", 2000, true}};
        // 61999 - 2000 is 59999 ms, one short of a minute, so the wait goes on from 2 s to 4 s.
        // The silent try and the short spells after it keep doubling it.
        QTest::addRow("lost before a minute: the wait goes on doubling") << QList<Step>{
            {"f", 2000, true},         {"c@2000", -1, false},     {"l@61999", 4000, true},
            {"c@70000", -1, false},    {"l@71000", 8000, true},   {"f", 16000, false},
            {"c@100000", -1, false},   {"l@100500", 32000, true}, {"c@200000", -1, false},
            {"l@200100", 60000, true}, {"f", 60000, true}};
        QTest::addRow("exactly a minute counts") << QList<Step>{
            {"f", 2000, true}, {"f", 4000, false}, {"c@0", -1, false}, {"l@60000", 2000, true}};
        // Each connection comes as soon as the wait has run out: lost at 10, 2000 ms later
        // connected at 2010.
        QTest::addRow("a peer that takes every connection and drops it: each loss told, the "
                      "wait reaches 60 s")
            << QList<Step>{
                   {"c@0", -1, false},       {"l@10", 2000, true},     {"c@2010", -1, false},
                   {"l@2020", 4000, true},   {"c@6020", -1, false},    {"l@6030", 8000, true},
                   {"c@14030", -1, false},   {"l@14040", 16000, true}, {"c@30040", -1, false},
                   {"l@30050", 32000, true}, {"c@62050", -1, false},   {"l@62060", 60000, true},
                   {"c@122060", -1, false},  {"l@122070", 60000, true}};
        // Connecting makes the next failure news again, but does not by itself shorten the wait:
        // it goes on to 4 s.
        QTest::addRow("connected again: the next spell's first failure is told") << QList<Step>{
            {"f", 2000, true}, {"c@5000", -1, false}, {"f", 4000, true}, {"f", 8000, false}};
    }
    void schedule() {
        QFETCH(QList<Step>, steps);
        RetrySchedule s;
        for (int i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            const QByteArray where = step.event + " (step " + QByteArray::number(i) + ")";
            if (step.event.startsWith('c')) {
                s.connected(step.event.mid(2).toLongLong());
                // connected() returns nothing to compare, so the -1 and false of a "c" step are
                // only placeholders.
                continue;
            }
            const RetrySchedule::Next next =
                step.event == "f" ? s.failed() : s.lost(step.event.mid(2).toLongLong());
            QVERIFY2(next.waitMs == step.waitMs,
                     qPrintable(where + ": wait " + QByteArray::number(next.waitMs)));
            QVERIFY2(next.told == step.told, where.constData());
        }
    }

    // A fixed pause (first = ceiling) tells every try; reset starts over.
    void fixedPauseAndReset() {
        // With both waits equal, the first failure is already at the ceiling, where each failure
        // is told.
        RetrySchedule fixed;
        fixed.setWaits(100, 100);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(fixed.failed(), (RetrySchedule::Next{100, true}));
        RetrySchedule s;
        s.failed();
        s.failed();
        s.failed();
        s.reset();
        // After 2, 4 and 8 s, reset() brings the wait back to 2 s. The failure stays untold,
        // because reset() does not forget that the trouble was reported.
        QCOMPARE(s.failed(), (RetrySchedule::Next{2000, false}));
        RetrySchedule odd;
        odd.setWaits(0, -5); // nonsense waits still wait
        QCOMPARE(odd.failed().waitMs, 1);
    }

    // An hour without the TNC: 60 lines and a few, not 1,800.
    void anHourAway() {
        RetrySchedule s;
        qint64 elapsed = 0;
        int told = 0;
        // The first five waits make 62 s, and 59 waits of 60 s then pass the hour. Told are the
        // first failure and those 59, so 60 in all, under the bound of 62.
        while (elapsed < 3600 * 1000) {
            const RetrySchedule::Next n = s.failed();
            told += n.told;
            elapsed += n.waitMs;
        }
        QVERIFY2(told <= 62, qPrintable(QString::number(told)));
    }
};

QTEST_GUILESS_MAIN(TstRetrySchedule)
#include "tst_retryschedule.moc"
