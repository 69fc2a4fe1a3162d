// Random and damaged input through every parser that reads outside data.
// Each must give a defined result and keep its promises; none may crash
// (run under a sanitizer to see reads past a buffer). A fixed seed, so a
// failure repeats.
#include "common/ax25frame.h"
#include "common/monitortext.h"
#include "kiss/kissdeframer.h"
#include "monitor/core/hostini.h"
#include "monitor/core/settingsreader.h"
#include "monitor/core/watchfilter.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>

namespace {

constexpr int kRounds = 3000;

// Bytes biased towards the ones the parsers care about.
QByteArray randomBytes(QRandomGenerator& rng, int maxLength) {
    static const char kInteresting[] = {'\r',       '\n',       '\0',       '=',       '.', '-',
                                        '1',        '7',        'T',        'R',       'U', 'E',
                                        char(0xC0), char(0xDB), char(0xDC), char(0xDD)};
    QByteArray b(int(rng.bounded(maxLength + 1)), Qt::Uninitialized);
    for (char& c : b)
        c = rng.bounded(3) == 0 ? kInteresting[rng.bounded(int(sizeof kInteresting))]
                                : char(rng.bounded(256));
    return b;
}

// Replaces, inserts or removes a few bytes of a valid input.
QByteArray mutate(QByteArray b, QRandomGenerator& rng) {
    const int edits = 1 + int(rng.bounded(4));
    for (int i = 0; i < edits; ++i) {
        const int at = b.isEmpty() ? 0 : int(rng.bounded(int(b.size())));
        switch (rng.bounded(3)) {
        case 0:
            if (!b.isEmpty())
                b[at] = char(rng.bounded(256));
            break;
        case 1:
            b.insert(at, randomBytes(rng, 8));
            break;
        default:
            b.remove(at, int(rng.bounded(8)));
            break;
        }
    }
    return b;
}

class RecordingTarget : public monitor::SettingsTarget {
public:
    void check(double twips) {
        QVERIFY(std::isfinite(twips));
        QVERIFY(std::fabs(twips) <= 1e9);
    }
    void setTop(double v) override { check(v); }
    void setLeft(double v) override { check(v); }
    void setHeight(double v) override { check(v); }
    void setWidth(double v) override { check(v); }
    void setText4Visible(bool) override {}
    void setFontSizeSetting(const font::FontSizeSetting&) override {}
    void setFontSize(float points) override {
        static const float kSizes[] = {8, 9, 11, 12, 17, 20};
        QVERIFY(std::find(std::begin(kSizes), std::end(kSizes), points) != std::end(kSizes));
    }
};

} // namespace

class TstInputRobustness : public QObject {
    Q_OBJECT
private slots:
    void settingsFile();
    void hostIni();
    void linkArrivals();
    void kissStream();
};

void TstInputRobustness::settingsFile() {
    QRandomGenerator rng(1);
    const QByteArray valid = "TOP=2670\r\nLEFT=2010\r\nHEIGHT=3405\r\nWIDTH=7455\r\n"
                             "WORD_WRAP=FALSE\r\nFONT_SIZE=17\r\n";
    for (int i = 0; i < kRounds; ++i) {
        RecordingTarget target;
        const QByteArray data = i % 2 ? mutate(valid, rng) : randomBytes(rng, 200);
        monitor::readSettings(data, target); // either outcome is defined
        if (QTest::currentTestFailed())
            qInfo() << "input" << data.toHex();
        QVERIFY(!QTest::currentTestFailed());
    }
}

void TstInputRobustness::hostIni() {
    QRandomGenerator rng(2);
    const QByteArray valid = "[Monitor]\r\nMON_DDE_ENABLED=TRUE\r\n";
    for (int i = 0; i < kRounds; ++i) {
        const QByteArray data = i % 2 ? mutate(valid, rng) : randomBytes(rng, 200);
        const QByteArray mode = monitor::hostMonitorModeFrom(data, "false");
        // A value never spans a line end, and an empty one reads as FALSE.
        QVERIFY(!mode.isEmpty());
        QVERIFY(!mode.contains('\r') && !mode.contains('\n'));
    }
}

void TstInputRobustness::linkArrivals() {
    QRandomGenerator rng(3);
    monitor::WatchFilter filter;
    QByteArray shown;
    for (int i = 0; i < kRounds; ++i) {
        QByteArray arrival = randomBytes(rng, 120);
        if (rng.bounded(2))
            arrival.insert(int(rng.bounded(int(arrival.size()) + 1)), QByteArray("Q0"));
        const QString mode = rng.bounded(2) ? QStringLiteral("TRUE") : QStringLiteral("false");
        if (const auto out = filter.FilterArrival(arrival, "Q0", mode))
            shown += *out;
        // Between arrivals the normaliser never waits on a CR.
        QVERIFY(filter.state().LastChar != "\r");
    }
    QVERIFY(!shown.contains('\0'));
    // Every line end that reached the views is CR LF, across all arrivals.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == '\r')
            QVERIFY2(i + 1 < shown.size() && shown[i + 1] == '\n', "lone CR");
        if (shown[i] == '\n')
            QVERIFY2(i > 0 && shown[i - 1] == '\r', "lone LF");
    }
}

void TstInputRobustness::kissStream() {
    using namespace packethost;
    using namespace packethost::kiss;
    QRandomGenerator rng(4);
    // One good UI frame, fm N0CALL-7 to APRS via WIDE1-1*, to damage.
    auto address = [](const char* call, int ssid, bool flag, bool last) {
        QByteArray a = QByteArray(call).leftJustified(6, ' ');
        for (char& c : a)
            c = char(c << 1);
        return a + char(0x60 | (ssid << 1) | (flag ? 0x80 : 0) | (last ? 1 : 0));
    };
    const QByteArray good = QByteArray("\xC0\x00", 2) + address("APRS", 0, true, false) +
                            address("N0CALL", 7, false, false) + address("WIDE1", 1, true, true) +
                            "\x03\xF0!4903.50N/07201.75W-\xC0";
    KissDeframer deframer(kMaxFrameLength);
    int decoded = 0;
    for (int i = 0; i < kRounds; ++i) {
        const QByteArray bytes = i % 3 == 0   ? good
                                 : i % 3 == 1 ? mutate(good, rng)
                                              : randomBytes(rng, 400);
        for (const KissDeframer::Item& item : deframer.feed(bytes)) {
            QVERIFY(item.data.size() <= kMaxFrameLength);
            const DecodeResult r = decodeAx25(item.data);
            QCOMPARE(r.frame.has_value(), r.error == DecodeError::None);
            if (!r.frame)
                continue;
            QVERIFY(r.frame->digipeaters.size() <= kMaxDigipeaters);
            const QByteArray text = monitorText(*r.frame);
            QVERIFY(text.startsWith("fm "));
            QVERIFY(text.endsWith('\r'));
            ++decoded;
        }
    }
    QVERIFY(decoded > kRounds / 20); // the damage left enough frames whole to test the rest
}

QTEST_GUILESS_MAIN(TstInputRobustness)
#include "tst_input_robustness.moc"
