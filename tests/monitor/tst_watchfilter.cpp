// The watch filter over sequences of arrivals: what each shows and the
// line-end state it leaves for the next.
#include "monitor/core/viewcap.h"
#include "monitor/core/watchfilter.h"

#include <QRandomGenerator>
#include <QTest>

using monitor::LineEndState;
using monitor::WatchFilter;

namespace {

// Arrivals are written with C escapes; "-" as a shown result means nothing shown.
struct Step {
    QByteArray arrival;
    QByteArray shown; // "-" for not shown
};

QByteArray render(const std::optional<QByteArray>& out) {
    return out ? *out : QByteArray("-");
}

// The normaliser one character at a time, straight from its state table:
// the oracle for the bulk pass.
QByteArray referenceNormalise(const QByteArray& text, LineEndState& st) {
    QByteArray out;
    for (const char c : text) {
        if (c == '\0')
            continue;
        if (st.SkipNextLf) {
            st.SkipNextLf = false;
            if (c == '\n')
                continue;
        }
        const bool lastIsCr = st.LastChar == "\r";
        if (c == '\n' && !lastIsCr)
            out += '\r';
        else if (lastIsCr && c != '\n')
            out += '\n';
        out += c;
        st.LastChar = QByteArray(1, c);
    }
    if (st.LastChar == "\r") {
        out += '\n';
        st.LastChar = "\n";
        st.SkipNextLf = true;
    }
    return out;
}

// Bytes with many line ends and NULs, in runs of ordinary text.
QByteArray lineNoise(QRandomGenerator& rng, qsizetype length) {
    static const char kBytes[] = {'\r', '\n', '\0', 'a', 'Q', char(0xE9)};
    QByteArray b(length, Qt::Uninitialized);
    for (char& c : b)
        c = kBytes[rng.bounded(int(sizeof kBytes))];
    return b;
}

// The states an arrival can meet: start, after ordinary text, after a
// completed CR, and one inside no arrival at all (a CR pending).
QList<LineEndState> startStates() {
    return {{}, {"x", false}, {"\n", true}, {"\r", false}, {"\n", false}};
}

bool sameState(const LineEndState& a, const LineEndState& b) {
    return a.LastChar == b.LastChar && a.SkipNextLf == b.SkipNextLf;
}

} // namespace

Q_DECLARE_METATYPE(QList<QByteArray>)

class tst_WatchFilter : public QObject {
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
    void noWatchChangesNothing();
    void stateAfterTrailingCr();
    void capOnViewsOfDifferentLengths_data();
    void capOnViewsOfDifferentLengths();
    void hugeArrivalEndsWithinCap();
    void bulkPassMatchesReference();
    void tailMatchesWholePass_data();
    void tailMatchesWholePass();
    void windowTailLeavesViewsAsWholeOutput();
    void outputKeptAcrossArrivals();
};

void tst_WatchFilter::sequences_data() {
    QTest::addColumn<QByteArray>("watch");
    QTest::addColumn<QString>("mode");
    // Alternating arrival, expected output.
    QTest::addColumn<QList<QByteArray>>("steps");
    using L = QList<QByteArray>;

    QTest::addRow("trailing CR completed")
        << QByteArray("ABC") << "false" << L{"xxABCxx\r", "xxABCxx\r\n"};
    QTest::addRow("LF after completed CR dropped")
        << QByteArray("ABC") << "false"
        << L{"xxABCxx\r", "xxABCxx\r\n", "\nABC yy\r", "ABC yy\r\n"};
    QTest::addRow("skip cleared by other char")
        << QByteArray("ABC") << "false" << L{"xxABCxx\r", "xxABCxx\r\n", "ABC\n", "ABC\r\n"};
    QTest::addRow("lone LF") << QByteArray("ABC") << "false" << L{"ABC\ndef", "ABC\r\ndef"};
    QTest::addRow("lone CR") << QByteArray("ABC") << "false" << L{"ABC\rdef", "ABC\r\ndef"};
    QTest::addRow("CR CR") << QByteArray("ABC") << "false" << L{"ABC\r\rdef", "ABC\r\n\r\ndef"};
    QTest::addRow("CR LF unchanged")
        << QByteArray("ABC") << "false" << L{"ABC\r\ndef", "ABC\r\ndef"};
    QTest::addRow("LF LF") << QByteArray("ABC") << "false" << L{"ABC\n\n", "ABC\r\n\r\n"};
    QTest::addRow("NUL removed") << QByteArray("ABC") << "false"
                                 << L{QByteArray("ABC\0d", 5), "ABCd"};
    QTest::addRow("NUL between CR and LF")
        << QByteArray("ABC") << "false" << L{QByteArray("ABC\r\0\nd", 7), "ABC\r\nd"};
    QTest::addRow("NUL defeats match")
        << QByteArray("ABC") << "false" << L{QByteArray("AB\0C", 4), "-"};
    QTest::addRow("first arrival starting with LF")
        << QByteArray("ABC") << "false" << L{"\nABC", "\r\nABC"};
    QTest::addRow("skip survives ignored arrival")
        << QByteArray("ABC") << "false"
        << L{"ABC\r", "ABC\r\n", "nothing here\r\n", "-", "\nABC", "ABC"};
    QTest::addRow("CR split across arrivals")
        << QByteArray("ABC") << "false"
        << L{"line ABC\r", "line ABC\r\n", "\nnext ABC\r\n", "next ABC\r\n"};
    QTest::addRow("case matters") << QByteArray("abc") << "false" << L{"xxABCxx", "-"};
    QTest::addRow("trailing space in watch") << QByteArray("Q ") << "false" << L{"xxQ", "-"};
    QTest::addRow("watch longer than arrival") << QByteArray("ABCD") << "false" << L{"ABC", "-"};
    QTest::addRow("spaces watched")
        << QByteArray("   ") << "false" << L{"a   b", "a   b", "a b", "-"};
    QTest::addRow("TRUE drops first char after match")
        << QByteArray("X") << "TRUE" << L{"Xabc", "abc"};
    QTest::addRow("TRUE, match only char")
        << QByteArray("X") << "TRUE" << L{"X", "-", "\nXy", "Xy"};
    QTest::addRow("TRUE drop of a CR") << QByteArray("ABC") << "TRUE" << L{"\rABC\r", "ABC\r\n"};
    QTest::addRow("true lower case drops nothing")
        << QByteArray("X") << "true" << L{"Xabc", "Xabc"};
    QTest::addRow("FALSE drops nothing") << QByteArray("X") << "FALSE" << L{"Xabc", "Xabc"};
    QTest::addRow("TRUE with blank drops nothing")
        << QByteArray("X") << "TRUE " << L{"Xabc", "Xabc"};
    QTest::addRow("high bytes pass")
        << QByteArray("\xE9t\xE9") << "false" << L{"\x80\xE9t\xE9\xFF", "\x80\xE9t\xE9\xFF"};
}

void tst_WatchFilter::sequences() {
    QFETCH(QByteArray, watch);
    QFETCH(QString, mode);
    QFETCH(QList<QByteArray>, steps);
    WatchFilter f;
    for (int i = 0; i + 1 < steps.size(); i += 2) {
        const QByteArray got = render(f.FilterArrival(steps[i], watch, mode));
        QCOMPARE(got, steps[i + 1]);
    }
}

void tst_WatchFilter::noWatchChangesNothing() {
    WatchFilter f;
    QVERIFY(!f.FilterArrival("anything\r", QByteArray(), "false"));
    QVERIFY(f.state().LastChar.isEmpty());
    QVERIFY(!f.state().SkipNextLf);
    // Nothing shown: the state the next shown arrival sees is still the start state.
    QCOMPARE(render(f.FilterArrival("\nABC", "ABC", "false")), QByteArray("\r\nABC"));
}

void tst_WatchFilter::stateAfterTrailingCr() {
    WatchFilter f;
    QCOMPARE(render(f.FilterArrival("xxABCxx\r", "ABC", "false")), QByteArray("xxABCxx\r\n"));
    QCOMPARE(f.state().LastChar, QByteArray("\n"));
    QVERIFY(f.state().SkipNextLf);
    // An arrival emptied by the mode drop leaves the state alone.
    QVERIFY(!f.FilterArrival("X", "X", "TRUE"));
    QVERIFY(f.state().SkipNextLf);
}

void tst_WatchFilter::capOnViewsOfDifferentLengths_data() {
    QTest::addColumn<int>("viewLength");
    QTest::addColumn<int>("outLength");
    QTest::addColumn<int>("expectedLength");
    QTest::addRow("below cap") << 14000 << 999 << 14999;
    QTest::addRow("exactly at cap kept") << 14000 << 1000 << 15000;
    QTest::addRow("just past cap") << 14999 << 2 << 8000;
    QTest::addRow("empty view, huge output") << 0 << 20000 << 8000;
    QTest::addRow("cleared view stays") << 0 << 1000 << 1000;
}

void tst_WatchFilter::capOnViewsOfDifferentLengths() {
    QFETCH(int, viewLength);
    QFETCH(int, outLength);
    QFETCH(int, expectedLength);
    QByteArray view;
    for (int i = 0; i < viewLength; ++i)
        view.append(char('a' + i % 26));
    QByteArray out;
    for (int i = 0; i < outLength; ++i)
        out.append(char('0' + i % 10));
    const QByteArray result = monitor::AppendCapped(view, out);
    QCOMPARE(result.size(), expectedLength);
    // Byte-exact: always the tail of what the view would hold uncut.
    QCOMPARE(result, (view + out).right(expectedLength));
}

void tst_WatchFilter::hugeArrivalEndsWithinCap() {
    // Several megabytes in one arrival, with the watched text at its very end.
    QByteArray arrival;
    const QByteArray line("fm N0CALL-7 to APRS via WIDE1-1 ctl UI^ pid F0\r");
    while (arrival.size() < 4 * 1024 * 1024)
        arrival += line;
    arrival += "Q0XYZ\r";
    WatchFilter f;
    const auto out = f.FilterArrival(arrival, "Q0XYZ", "false");
    QVERIFY(out);
    QVERIFY(out->endsWith("Q0XYZ\r\n"));
    QCOMPARE(out->count('\r'), out->count('\n'));
    const QByteArray view = monitor::AppendCapped(QByteArray(100, 'v'), *out);
    QCOMPARE(view.size(), monitor::kViewKeep);
    QVERIFY(view.endsWith("Q0XYZ\r\n"));
}

void tst_WatchFilter::bulkPassMatchesReference() {
    QRandomGenerator rng(10);
    for (int round = 0; round < 4000; ++round) {
        // Mostly short arrivals, some longer than one block of the bulk scan.
        const qsizetype length = rng.bounded(round % 4 ? 40 : 300);
        QByteArray text = lineNoise(rng, length);
        if (rng.bounded(2)) // long ordinary runs too
            text.insert(rng.bounded(int(text.size()) + 1), QByteArray(rng.bounded(70), 'r'));
        for (const LineEndState& start : startStates()) {
            LineEndState fast = start, slow = start;
            const QByteArray got = monitor::NormaliseLineEnds(text, fast);
            QCOMPARE(got, referenceNormalise(text, slow));
            QVERIFY(sameState(fast, slow));
        }
    }
}

void tst_WatchFilter::tailMatchesWholePass_data() {
    QTest::addColumn<int>("tailNeeded");
    QTest::addColumn<int>("nulPercent");
    for (const int needed : {monitor::kViewKeep, int(monitor::kOutputReplacingView)}) {
        QTest::addRow("%d, line noise", needed) << needed << 30;
        QTest::addRow("%d, few NULs", needed) << needed << 1;
        QTest::addRow("%d, mostly NULs", needed) << needed << 95;
    }
}

void tst_WatchFilter::tailMatchesWholePass() {
    // Arrivals whose non-NUL characters number just under, at and just over
    // what the tail needs, where the shortcut starts to apply.
    QFETCH(int, tailNeeded);
    QFETCH(int, nulPercent);
    QRandomGenerator rng(quint32(tailNeeded + nulPercent));
    for (int extra = -4; extra <= 4; ++extra) {
        for (int round = 0; round < 12; ++round) {
            QByteArray text;
            qsizetype nonNul = 0;
            while (nonNul < tailNeeded + extra) {
                char c = rng.bounded(100) < nulPercent ? '\0' : lineNoise(rng, 1)[0];
                if (round % 3 == 0 && c != '\0')
                    c = round % 2 ? '\r' : '\n'; // all line ends: twice the bytes out
                text += c;
                if (c != '\0')
                    ++nonNul;
            }
            for (const LineEndState& start : startStates()) {
                LineEndState whole = start, tail = start;
                const QByteArray full = monitor::NormaliseLineEnds(text, whole);
                const QByteArray got = monitor::NormaliseLineEndsTail(text, tail, tailNeeded);
                QVERIFY(sameState(tail, whole));
                QVERIFY(full.endsWith(got));
                QCOMPARE(got.size() >= tailNeeded ? got.right(tailNeeded) : got,
                         full.size() >= tailNeeded ? full.right(tailNeeded) : full);
            }
        }
    }
}

void tst_WatchFilter::windowTailLeavesViewsAsWholeOutput() {
    // What the window asks for: views of any length end up exactly as the
    // whole output would leave them, and so does the next arrival.
    QRandomGenerator rng(11);
    for (const qsizetype length : {qsizetype(15000), qsizetype(15003), qsizetype(40000)}) {
        QByteArray arrival = "ABC" + lineNoise(rng, length) + "\r";
        for (const int viewLength : {0, 7999, 14999}) {
            WatchFilter whole, window;
            const auto full = whole.FilterArrival(arrival, "ABC", "false");
            const auto got =
                window.FilterArrival(arrival, "ABC", "false", monitor::kOutputReplacingView);
            QVERIFY(full && got);
            const QByteArray view(viewLength, 'v');
            QCOMPARE(monitor::AppendCapped(view, *got), monitor::AppendCapped(view, *full));
            QVERIFY(sameState(window.state(), whole.state()));
            QCOMPARE(render(window.FilterArrival("\nABC", "ABC", "false")),
                     render(whole.FilterArrival("\nABC", "ABC", "false")));
        }
    }
}

void tst_WatchFilter::outputKeptAcrossArrivals() {
    // An output the caller still holds is never written over by the next.
    WatchFilter f;
    const auto first = f.FilterArrival("ABC one\n", "ABC", "false");
    const auto second = f.FilterArrival("ABC two\r", "ABC", "false");
    QCOMPARE(render(first), QByteArray("ABC one\r\n"));
    QCOMPARE(render(second), QByteArray("ABC two\r\n"));
    QCOMPARE(render(f.FilterArrival("ABC three", "ABC", "false")), QByteArray("ABC three"));
    QCOMPARE(render(second), QByteArray("ABC two\r\n"));
}

QTEST_GUILESS_MAIN(tst_WatchFilter)
#include "tst_watchfilter.moc"
