// The first look at an arrival on the thread that receives it: it never
// refuses one that FilterArrival shows, and it refuses the plain misses, in
// every mode; it may be asked from several threads at once.
#include "monitor/core/watchfilter.h"
#include "monitor/core/watchscreen.h"

#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

using monitor::WatchFilter;
using monitor::WatchMatch;

// Lets the enum itself be a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(WatchMatch)

class TstWatchScreen : public QObject {
    Q_OBJECT
private slots:
    // The two verdicts have their own columns because they may differ one way: the screen may pass
    // what the filter then refuses, but not the reverse. Only the last row makes use of that.
    void agreesWithTheFilter_data() {
        QTest::addColumn<WatchMatch>("mode");
        QTest::addColumn<QByteArray>("watch");
        QTest::addColumn<QString>("ddeMode");
        QTest::addColumn<QByteArray>("arrival");
        QTest::addColumn<bool>("shown");  // by FilterArrival
        QTest::addColumn<bool>("screen"); // passed by the screen
        const QString off = QStringLiteral("false"), on = QStringLiteral("TRUE");
        const QByteArray megabyte(1 << 20, 'a');
        QTest::newRow("exact hit") << WatchMatch::Exact << QByteArray("Q0XYZ") << off
                                   << QByteArray("fm Q0XYZ to APRS\r") << true << true;
        QTest::newRow("exact miss") << WatchMatch::Exact << QByteArray("Q0XYZ") << off
                                    << QByteArray("fm Q0XYY to APRS\r") << false << false;
        // Both search the raw bytes, so the NUL splits the watched text even though it would not
        // be shown. The explicit length of 10 keeps the literal from ending there.
        QTest::newRow("exact, a NUL inside") << WatchMatch::Exact << QByteArray("Q0XYZ") << off
                                             << QByteArray("fm Q0X\0YZ\r", 10) << false << false;
        QTest::newRow("exact tests the port character")
            << WatchMatch::Exact << QByteArray("1fm") << on << QByteArray("1fm K1ZZ\r") << true
            << true;
        // An empty watch shows nothing, although an empty text could be said to occur in every
        // arrival.
        QTest::newRow("no watch") << WatchMatch::Exact << QByteArray() << off
                                  << QByteArray("anything\r") << false << false;
        QTest::newRow("callsign whole") << WatchMatch::Callsign << QByteArray("K1ZZ") << off
                                        << QByteArray("fm K1ZZ to APRS\r") << true << true;
        QTest::newRow("callsign inside another")
            << WatchMatch::Callsign << QByteArray("K1ZZ") << off << QByteArray("fm K1ZZA to APRS\r")
            << false << false;
        // With the mode on, the leading 1 is taken off before the callsign search, so K1ZZ stands
        // at the start of the text.
        QTest::newRow("callsign after the port character")
            << WatchMatch::Callsign << QByteArray("K1ZZ") << on << QByteArray("1K1ZZ>APRS\r")
            << true << true;
        // The same bytes with the mode off: the 1 now belongs to the text, and a digit right
        // before K1ZZ makes it part of a longer word.
        QTest::newRow("callsign after a digit") << WatchMatch::Callsign << QByteArray("K1ZZ") << off
                                                << QByteArray("1K1ZZ>APRS\r") << false << false;
        // Once the port character is taken off nothing is left to search, which must count as a
        // miss.
        QTest::newRow("the port character alone") << WatchMatch::Callsign << QByteArray("K1ZZ")
                                                  << on << QByteArray("1") << false << false;
        QTest::newRow("a list, its second") << WatchMatch::Callsign << QByteArray("K1ZZ W2AB-7")
                                            << off << QByteArray("W2AB-7>APRS\r") << true << true;
        QTest::newRow("a list, none") << WatchMatch::Callsign << QByteArray("K1ZZ W2AB-7") << off
                                      << QByteArray("W2AB-8>APRS\r") << false << false;
        // ^ holds at the first byte after the port character. In the next row the 2 is ordinary
        // text and the same pattern misses.
        QTest::newRow("pattern anchored after the port")
            << WatchMatch::Pattern << QByteArray("^K1ZZ>") << on << QByteArray("2K1ZZ>APRS\r")
            << true << true;
        QTest::newRow("pattern anchored, no port character")
            << WatchMatch::Pattern << QByteArray("^K1ZZ>") << off << QByteArray("2K1ZZ>APRS\r")
            << false << false;
        QTest::newRow("pattern case") << WatchMatch::Pattern << QByteArray("(?i):bln[0-9]") << off
                                      << QByteArray("K1ZZ>APRS::BLN1 \r") << true << true;
        // The arrival repeats the broken pattern literally, so a fallback to plain text search
        // would show up here.
        QTest::newRow("a pattern that does not compile")
            << WatchMatch::Pattern << QByteArray("(K1ZZ") << off << QByteArray("(K1ZZ\r") << false
            << false;
        // The window tells of the limit itself: the screen lets it through.
        QTest::newRow("a pattern's limits")
            << WatchMatch::Pattern << QByteArray("(a+)+b") << off << megabyte << false << true;
    }
    void agreesWithTheFilter() {
        QFETCH(WatchMatch, mode);
        QFETCH(QByteArray, watch);
        QFETCH(QString, ddeMode);
        QFETCH(QByteArray, arrival);
        QFETCH(bool, shown);
        QFETCH(bool, screen);
        WatchFilter filter;
        // The mode has to be set before prepareWatch, which judges the watch text by it.
        filter.setMatch(mode);
        if (!watch.isEmpty() && !filter.prepareWatch(watch).isEmpty())
            watch.clear(); // refused at Set: nothing is watched
        QCOMPARE(filter.FilterArrival(arrival, watch, ddeMode) != nullptr, shown);
        // watchScreen builds a callable from the mode, the watch and the DDE mode, and that
        // callable judges the arrival. It gets the same cleared watch as the filter after a
        // refusal.
        QCOMPARE(monitor::watchScreen(mode, watch, ddeMode)(arrival), screen);
    }

    // A pattern's search has scratch space; each call has it to itself.
    void manyThreadsAtOnce() {
        // One screen serves all four threads, which is the point of the test. The group in the
        // pattern makes each search record where it matched, so shared scratch space could mix up
        // results.
        const auto screen =
            monitor::watchScreen(WatchMatch::Pattern, "K[0-9]ZZ-([0-9]+)", QStringLiteral("false"));
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        // t is captured by value because it changes as the loop goes on. The rest is captured by
        // reference and outlives the threads, which are joined before the function ends.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 2000; ++i) {
                    // Adding t makes neighbouring threads expect different answers at the same
                    // step: at i = 0 threads 0 and 3 expect a hit, 1 and 2 a miss.
                    const bool hit = (i + t) % 3 == 0;
                    // A miss differs from a hit by one letter, and 0 to 49 leading x's vary where
                    // the match begins.
                    const QByteArray a = QByteArray(i % 50, 'x') + (hit ? "K1ZZ-" : "K1ZX-") +
                                         QByteArray::number(i) + "\r";
                    // Workers only count mismatches in the atomic; the comparison itself is left
                    // to the test's own thread.
                    if (screen(a) != hit)
                        ++wrong;
                }
            });
        // Joining must come before the count is read, and a std::thread destroyed while still
        // joinable would end the program.
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(wrong.load(), 0);
    }
};

// Runs without an application object, so neither the filter nor the screen may come to depend on
// an event loop here.
QTEST_APPLESS_MAIN(TstWatchScreen)
#include "tst_watchscreen.moc"
