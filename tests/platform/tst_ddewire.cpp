// The naming rule, the interface description, putting numbered updates
// back in order, the bounded backlog between bus and window, and the
// server's account of what is on its way to each client.
#include "platform/dde/ddewire.h"
#include "platform/dde/deliverywindow.h"
#include "platform/dde/readpacer.h"
#include "platform/dde/updatebacklog.h"
#include "platform/dde/updatesequencer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

using namespace platform::dde;

class TstDdeWire : public QObject {
    Q_OBJECT
private slots:
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("bus");
        QTest::addColumn<QString>("path");
        QTest::addRow("host") << "Packet"
                              << "org.skimbrel.dde.Packet"
                              << "/org/skimbrel/dde/Packet";
        QTest::addRow("topic") << "TolvDDE"
                               << "org.skimbrel.dde.TolvDDE"
                               << "/org/skimbrel/dde/TolvDDE";
        QTest::addRow("case kept") << "packet"
                                   << "org.skimbrel.dde.packet"
                                   << "/org/skimbrel/dde/packet";
        QTest::addRow("leading digit") << "7plus"
                                       << "org.skimbrel.dde._37plus"
                                       << "/org/skimbrel/dde/_37plus";
        QTest::addRow("inner digit") << "Q0XYZ"
                                     << "org.skimbrel.dde.Q0XYZ"
                                     << "/org/skimbrel/dde/Q0XYZ";
        QTest::addRow("underscore escaped") << "a_b"
                                            << "org.skimbrel.dde.a_5fb"
                                            << "/org/skimbrel/dde/a_5fb";
        QTest::addRow("dot and bar") << "a.b|c"
                                     << "org.skimbrel.dde.a_2eb_7cc"
                                     << "/org/skimbrel/dde/a_2eb_7cc";
        QTest::addRow("space and hyphen") << "My Host-2"
                                          << "org.skimbrel.dde.My_20Host_2d2"
                                          << "/org/skimbrel/dde/My_20Host_2d2";
        QTest::addRow("non-ASCII as UTF-8") << "Tölv"
                                            << "org.skimbrel.dde.T_c3_b6lv"
                                            << "/org/skimbrel/dde/T_c3_b6lv";
        QTest::addRow("empty") << ""
                               << ""
                               << "";
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(QString, bus);
        QFETCH(QString, path);
        QCOMPARE(busNameFor(name), bus);
        QCOMPARE(objectPathFor(name), path);
    }

    void tooLongForABusName() {
        QVERIFY(!busNameFor(QString(238, QLatin1Char('a'))).isEmpty()); // 255 in all
        QVERIFY(busNameFor(QString(239, QLatin1Char('a'))).isEmpty());
    }

    // The XML file beside the code is what the server introspects as.
    void interfaceMatchesTheXmlFile() {
        QFile file(qEnvironmentVariable("SKIMBREL_SOURCE_DIR") +
                   "/src/platform/dde/org.skimbrel.dde.Conversation.xml");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(file.readAll());
        const auto match = QRegularExpression(QStringLiteral("<interface .*</interface>\\n"),
                                              QRegularExpression::DotMatchesEverythingOption)
                               .match(xml);
        QVERIFY(match.hasMatch());
        QCOMPARE(interfaceXml(), match.captured());
    }

    void sequencer_data() {
        QTest::addColumn<QList<int>>("arrivals");
        QTest::addColumn<QList<int>>("released");
        QTest::addRow("in order") << QList<int>{1, 2, 3} << QList<int>{1, 2, 3};
        QTest::addRow("first ones late") << QList<int>{3, 4, 1, 2, 5} << QList<int>{1, 2, 3, 4, 5};
        QTest::addRow("reversed") << QList<int>{4, 3, 2, 1} << QList<int>{1, 2, 3, 4};
        QTest::addRow("duplicates dropped") << QList<int>{1, 1, 2, 2, 3} << QList<int>{1, 2, 3};
        QTest::addRow("old one dropped") << QList<int>{1, 2, 3, 2} << QList<int>{1, 2, 3};
        QTest::addRow("gap held") << QList<int>{1, 3, 4} << QList<int>{1};
        QTest::addRow("zero never valid") << QList<int>{0, 1} << QList<int>{1};
    }
    void sequencer() {
        QFETCH(QList<int>, arrivals);
        QFETCH(QList<int>, released);
        UpdateSequencer s;
        QList<int> out;
        for (int n : arrivals) {
            s.accept(quint64(n), QByteArray::number(n));
            while (auto data = s.takeNext())
                out.append(data->toInt());
        }
        QCOMPARE(out, released);
    }

    // A gap that is never filled does not hold updates back for ever.
    void sequencerGivesUpAGapPastItsLimit() {
        UpdateSequencer s;
        for (quint64 n = 2; n <= UpdateSequencer::kMaxHeld + 2; ++n)
            s.accept(n, QByteArray::number(n));
        auto first = s.takeNext();
        QVERIFY(first);
        QCOMPARE(*first, QByteArray("2"));
        QCOMPARE(s.held(), UpdateSequencer::kMaxHeld);
    }

    // A number that never comes: the updates behind it wait a bounded time,
    // then go on in order, and the gap is counted once.
    void sequencerGivesUpAGapThatNeverFills_data() {
        QTest::addColumn<QList<int>>("arrivals"); // -1: the wait runs out
        QTest::addColumn<QList<int>>("released");
        QTest::addColumn<int>("missed");
        QTest::addRow("one missing") << QList<int>{1, 3, 4} << QList<int>{1, 3, 4} << 1;
        QTest::addRow("the first ones missing") << QList<int>{4, 5} << QList<int>{4, 5} << 3;
        QTest::addRow("two gaps") << QList<int>{1, 3, 6, 7} << QList<int>{1, 3, 6, 7} << 3;
        QTest::addRow("late one after the gap was given up")
            << QList<int>{1, 3, -1, 2, 4} << QList<int>{1, 3, 4} << 1;
    }
    void sequencerGivesUpAGapThatNeverFills() {
        QFETCH(QList<int>, arrivals);
        QFETCH(QList<int>, released);
        QFETCH(int, missed);
        UpdateSequencer s;
        QList<int> out;
        quint64 skipped = 0;
        qint64 now = 1000;
        auto drain = [&] {
            while (auto data = s.takeNext())
                out.append(data->toInt());
        };
        auto runOut = [&] {
            const qint64 deadline = *s.gapDeadline();
            QVERIFY(deadline <= now + UpdateSequencer::kGapWaitMs);
            QCOMPARE(s.giveUpExpiredGap(deadline - 1), quint64(0));
            now = deadline;
            skipped += s.giveUpExpiredGap(now);
            drain();
        };
        for (int n : arrivals) {
            if (n < 0) {
                QVERIFY(s.gapDeadline());
                runOut();
                continue;
            }
            skipped += s.accept(quint64(n), QByteArray::number(n), now++);
            drain();
        }
        while (s.gapDeadline())
            runOut();
        QCOMPARE(out, released);
        QCOMPARE(skipped, quint64(missed));
        QCOMPARE(s.held(), std::size_t(0));
        QCOMPARE(s.heldBytes(), std::size_t(0));
    }

    // Early updates are held up to a number of bytes, not only a count; one
    // update larger than that is still held (and waits its time).
    void sequencerHoldsBoundedBytes() {
        UpdateSequencer s;
        const QByteArray big(1024 * 1024, 'x');
        quint64 skipped = 0;
        quint64 n = 2;
        while (skipped == 0)
            skipped = s.accept(n++, big);
        QCOMPARE(skipped, quint64(1));
        QCOMPARE(s.next(), quint64(2));
        quint64 released = 0;
        while (auto data = s.takeNext()) {
            QCOMPARE(*data, big);
            ++released;
        }
        QCOMPARE(released, n - 2);
        // Held until the bytes, not the count, passed the bound.
        const std::size_t each = std::size_t(big.size()) + UpdateSequencer::kEntryCost;
        QVERIFY(released * each > UpdateSequencer::kMaxHeldBytes);
        QVERIFY((released - 1) * each <= UpdateSequencer::kMaxHeldBytes);
        QCOMPARE(s.heldBytes(), std::size_t(0));

        UpdateSequencer alone;
        const QByteArray huge(UpdateSequencer::kMaxHeldBytes + 1, 'y');
        QCOMPARE(alone.accept(2, huge), quint64(0));
        QCOMPARE(alone.held(), std::size_t(1));
        QVERIFY(!alone.takeNext());
        QCOMPARE(alone.accept(1, "1"), quint64(0));
        QCOMPARE(*alone.takeNext(), QByteArray("1"));
        QCOMPARE(alone.takeNext()->size(), huge.size());
    }

    // The backlog refuses past its bound (always taking one entry), keeps
    // the order, wakes the taker once when told of entries it has not taken
    // (however many), and asks for a refill once there is room again.
    void backlogIsBoundedAndAsksForMore() {
        UpdateBacklog backlog;
        int wakes = 0;
        backlog.setWake([&] { ++wakes; });
        const QByteArray chunk(1024 * 1024, 'z');
        quint64 pushed = 0;
        while (backlog.push({BacklogEntry::Update, "txtDDE", pushed + 1, chunk}))
            ++pushed;
        QCOMPARE(wakes, 0); // the pusher decides when to tell
        QVERIFY(backlog.untold());
        QVERIFY(backlog.tell());
        QVERIFY(!backlog.untold());
        QVERIFY(!backlog.tell());
        QCOMPARE(wakes, 1);
        QVERIFY(backlog.bytes() <= UpdateBacklog::kMaxBytes);
        QVERIFY(pushed >= UpdateBacklog::kMaxBytes / chunk.size() - 1);

        bool refill = true;
        std::vector<BacklogEntry> first = backlog.take(2, &refill);
        QVERIFY(!refill); // still more than half full
        QCOMPARE(first.size(), std::size_t(2));
        QCOMPARE(first[0].sequence, quint64(1));
        QCOMPARE(first[1].sequence, quint64(2));
        std::vector<BacklogEntry> rest = backlog.take(pushed, &refill);
        QVERIFY(refill);
        QCOMPARE(rest.size(), std::size_t(pushed - 2));
        QCOMPARE(rest.back().sequence, pushed);
        QCOMPARE(backlog.bytes(), std::size_t(0));
        backlog.take(1, &refill);
        QVERIFY(!refill); // asked once

        QVERIFY(backlog.push(
            {BacklogEntry::Update, "txtDDE", 1, QByteArray(UpdateBacklog::kMaxBytes * 2, 'w')}));
        QVERIFY(backlog.untold()); // emptied by the taker: told again
        QVERIFY(backlog.tell());
        QCOMPARE(wakes, 2);
        QVERIFY(!backlog.push({BacklogEntry::Update, "txtDDE", 2, "small"}));
        backlog.setWake({});
    }

    // With a screen, updates of its item that it refuses wait untold until
    // one it wants comes, until kLazyBytes of them wait, or until the first
    // has waited kLazyMs; updates of other items, and the server's leaving,
    // are told of at once. The taker still takes every one, in order.
    void backlogScreenDecidesWhenToTell_data() {
        QTest::addColumn<QByteArrayList>("pushes"); // "item:text", or "left"
        QTest::addColumn<qint64>("after");          // ms after the first push
        QTest::addColumn<bool>("told");
        const QByteArray big(int(UpdateBacklog::kLazyBytes), 'm');
        QTest::newRow("misses alone wait")
            << QByteArrayList{"txtDDE:miss", "txtDDE:miss"} << qint64(0) << false;
        QTest::newRow("misses wait a little less than the limit")
            << QByteArrayList{"txtDDE:miss"} << UpdateBacklog::kLazyMs - 1 << false;
        QTest::newRow("misses are told of in the end")
            << QByteArrayList{"txtDDE:miss"} << UpdateBacklog::kLazyMs << true;
        QTest::newRow("a hit brings the misses before it")
            << QByteArrayList{"txtDDE:miss", "txtDDE:hit"} << qint64(0) << true;
        QTest::newRow("a megabyte of misses")
            << QByteArrayList{"txtDDE:" + big} << qint64(0) << true;
        QTest::newRow("another item")
            << QByteArrayList{"txtDDE:miss", "status:up"} << qint64(0) << true;
        QTest::newRow("the server left")
            << QByteArrayList{"txtDDE:miss", "left"} << qint64(0) << true;
    }
    void backlogScreenDecidesWhenToTell() {
        QFETCH(QByteArrayList, pushes);
        QFETCH(qint64, after);
        QFETCH(bool, told);
        UpdateBacklog backlog;
        int wakes = 0;
        backlog.setWake([&] { ++wakes; });
        backlog.setScreen(std::make_shared<const UpdateScreen>(
            UpdateScreen{"txtDDE", [](QByteArrayView data) { return data.contains("hit"); }}));
        const qint64 start = 5000;
        quint64 sequence = 0;
        for (const QByteArray& p : pushes) {
            const qsizetype colon = p.indexOf(':');
            BacklogEntry e =
                p == "left" ? BacklogEntry{BacklogEntry::ServerLeft, {}, 0, {}}
                            : BacklogEntry{BacklogEntry::Update, QString::fromLatin1(p.left(colon)),
                                           ++sequence, p.mid(colon + 1)};
            QVERIFY(backlog.push(std::move(e), start));
        }
        QCOMPARE(backlog.untold(start + after), told);
        QCOMPARE(backlog.tell(start + after), told);
        QCOMPARE(wakes, told ? 1 : 0);
        if (!told)
            QCOMPARE(backlog.tellDeadline(), std::optional<qint64>(start + UpdateBacklog::kLazyMs));
        // Told or not, the taker that comes takes everything, in order.
        const std::vector<BacklogEntry> all = backlog.take(100, nullptr);
        QCOMPARE(all.size(), std::size_t(pushes.size()));
        for (std::size_t i = 0; i + 1 < all.size(); ++i)
            QVERIFY(all[i].kind == BacklogEntry::ServerLeft || all[i].sequence == i + 1);
        QVERIFY(!backlog.tellDeadline());
        backlog.setWake({});
    }

    // A new screen tells the taker of what waits, since that was screened
    // for the watch before; so does an update screened while the screen was
    // being replaced.
    void backlogNewScreenTellsOfWhatWaits() {
        UpdateBacklog backlog;
        int wakes = 0;
        backlog.setWake([&] { ++wakes; });
        auto none = std::make_shared<const UpdateScreen>(
            UpdateScreen{"txtDDE", [](QByteArrayView) { return false; }});
        backlog.setScreen(none);
        QCOMPARE(wakes, 0); // nothing waits
        QVERIFY(backlog.push({BacklogEntry::Update, "txtDDE", 1, "a"}));
        QVERIFY(!backlog.untold());
        backlog.setScreen(none);
        QCOMPARE(wakes, 1);
        QCOMPARE(backlog.take(10, nullptr).size(), std::size_t(1));

        // The screen is asked outside the backlog's lock: here it is
        // replaced while it is asked, so its answer is stale.
        backlog.setScreen(
            std::make_shared<const UpdateScreen>(UpdateScreen{"txtDDE", [&](QByteArrayView) {
                                                                  backlog.setScreen(none);
                                                                  return false;
                                                              }}));
        QVERIFY(backlog.push({BacklogEntry::Update, "txtDDE", 2, "b"}));
        QVERIFY(backlog.untold());
        backlog.setWake({});
    }

    // A client that answers each ping it is sent never falls behind, and
    // never has much more than a ping's worth on its way.
    void aClientThatAnswersIsNeverCutOff() {
        DeliveryWindow w;
        const quint64 update = 300000;
        int pings = 0;
        for (int i = 0; i < 2000; ++i) {
            const DeliveryWindow::Step step = w.offer(update);
            QVERIFY(step.send && !step.fellBehind);
            QVERIFY(w.inFlight() <= DeliveryWindow::kPingEvery + update);
            if (step.ping) {
                ++pings;
                QVERIFY(!w.answered(w.pingSent()));
            }
        }
        QVERIFY(pings >= int(2000 * update / DeliveryWindow::kPingEvery) - 1);
        QCOMPARE(w.missed(), 0u);
    }

    // A client that stops answering gets the window's worth, then misses
    // updates; answers to pings from before the cut do not bring it back,
    // the answer to the one sent at the cut does.
    void aClientThatStopsIsCutOffUntilItHasTakenAll_data() {
        QTest::addColumn<quint64>("update");
        QTest::addRow("small updates") << quint64(200);
        QTest::addRow("1 MiB updates") << quint64(1 << 20);
        QTest::addRow("updates that do not divide the window") << quint64(3000001);
    }
    void aClientThatStopsIsCutOffUntilItHasTakenAll() {
        QFETCH(quint64, update);
        DeliveryWindow w;
        QList<quint64> marks;
        quint64 got = 0;
        DeliveryWindow::Step step;
        while ((step = w.offer(update)).send) {
            ++got;
            if (step.ping)
                marks.append(w.pingSent());
        }
        QVERIFY(step.fellBehind);
        QVERIFY(w.behind());
        QCOMPARE(got, DeliveryWindow::kMaxInFlight / update + 1);
        // A ping after the last update it got, unless one went just then.
        if (step.ping)
            marks.append(w.pingSent());
        QCOMPARE(marks.last(), got * update);
        for (int i = 0; i < 10; ++i) {
            step = w.offer(update);
            QVERIFY(!step.send && !step.ping && !step.fellBehind);
        }
        QCOMPARE(w.missed(), 11u);
        for (qsizetype i = 0; i + 1 < marks.size(); ++i)
            QVERIFY(!w.answered(marks[i]));
        QVERIFY(w.behind());
        QVERIFY(w.answered(marks.last()));
        QVERIFY(!w.behind());
        QCOMPARE(w.inFlight(), 0u);
        QVERIFY(w.offer(update).send);
    }

    // Pings lost while behind are sent again, one at a time.
    void aLostPingIsSentAgain() {
        DeliveryWindow w;
        while (w.offer(1 << 20).send) {
        }
        const quint64 first = w.pingSent();
        QVERIFY(w.unanswered());
        const quint64 again = w.pingSent();
        QCOMPARE(again, first);
        QVERIFY(w.answered(again));
    }

    // A client at the window, not yet cut off, has no room: a source that
    // can wait stops there. Its pings, lost or answered, bring the room
    // back; what no answer vouches for yet is counted in updates.
    void aFullClientHasNoRoomUntilAPingIsAnswered() {
        DeliveryWindow w;
        const quint64 update = 1 << 20;
        QVERIFY(w.hasRoom());
        QList<quint64> marks;
        quint64 sent = 0;
        while (w.hasRoom()) {
            const DeliveryWindow::Step step = w.offer(update);
            QVERIFY(step.send);
            ++sent;
            if (step.ping)
                marks.append(w.pingSent());
        }
        QVERIFY(!w.behind());
        QCOMPARE(sent, DeliveryWindow::kMaxInFlight / update + 1);
        QCOMPARE(w.unconfirmed(), sent);
        // Every ping lost: the last loss sends another, after the last update.
        for (qsizetype i = 0; i + 1 < marks.size(); ++i)
            QVERIFY(!w.unanswered());
        QVERIFY(w.unanswered());
        const quint64 again = w.pingSent();
        QVERIFY(w.pinged());
        QVERIFY(!w.answered(again));
        QVERIFY(w.hasRoom());
        QCOMPARE(w.inFlight(), 0u);
        QCOMPARE(w.unconfirmed(), 0u);
    }

    // An update as large as the window, and the next, go to a client that
    // has nothing else on its way; only more than the window outstanding
    // cuts it off.
    void oneUpdateAsLargeAsTheWindowGoes() {
        DeliveryWindow w;
        QVERIFY(w.offer(DeliveryWindow::kMaxInFlight).send);
        QVERIFY(w.offer(DeliveryWindow::kMaxInFlight).send);
        const DeliveryWindow::Step next = w.offer(1);
        QVERIFY(!next.send && next.fellBehind);
    }

    // How long the socket rests after reads of updates that come at a
    // steady gap (one update per read, then whatever the rest gathered).
    void readPacerRestsOnlyInABusySpell_data() {
        QTest::addColumn<double>("gapMs");
        QTest::addColumn<qint64>("bytesPerUpdate");
        QTest::addColumn<qint64>("restMs"); // once settled
        QTest::addRow("a quiet channel, 50 a second") << 20.0 << qint64(300) << qint64(0);
        QTest::addRow("a busy channel, 200 a second")
            << 5.0 << qint64(300) << qint64(ReadPacer::kBatch * 5);
        QTest::addRow("very busy, 100 a second is the edge")
            << 9.0 << qint64(300)
            << qint64(std::min<qint64>(ReadPacer::kBatch * 9, ReadPacer::kMaxRestMs));
        QTest::addRow("a flood is read on") << 0.2 << qint64(300) << qint64(0);
        QTest::addRow("large updates are read on") << 5.0 << qint64(64 * 1024) << qint64(0);
    }
    void readPacerRestsOnlyInABusySpell() {
        QFETCH(double, gapMs);
        QFETCH(qint64, bytesPerUpdate);
        QFETCH(qint64, restMs);
        ReadPacer pacer;
        double now = 0;
        qint64 rest = pacer.read(0, 1, bytesPerUpdate);
        QCOMPARE(rest, qint64(0)); // the first after a quiet spell: no wait
        for (int round = 0; round < 20; ++round) {
            // The next read comes after the rest, or at the next update.
            const double next = now + std::max<double>(double(rest), gapMs);
            const int count = std::max(1, int(std::lround((next - now) / gapMs)));
            now = next;
            rest = pacer.read(qint64(now), count, count * bytesPerUpdate);
            QVERIFY(rest <= ReadPacer::kMaxRestMs);
        }
        QVERIFY2(std::abs(rest - restMs) <= 2, qPrintable(QString::number(rest)));
        // A quiet spell ends the rests at once.
        QCOMPARE(pacer.read(qint64(now) + 1000, 1, bytesPerUpdate), qint64(0));
    }

    // A writer held up for a moment in a fast stream: the update after the
    // pause is read, and the stream goes on being read at once.
    void readPacerLetsOneLateUpdatePass() {
        ReadPacer pacer;
        qint64 now = 0;
        for (int i = 0; i < 50; ++i)
            QCOMPARE(pacer.read(now += 1, 2), qint64(0)); // 2000 a second
        QCOMPARE(pacer.read(now += 5, 1), qint64(0));
        QCOMPARE(pacer.read(now += 1, 2), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TstDdeWire)
#include "tst_ddewire.moc"
