// The watch filter over sequences of arrivals: what each shows and the
// line-end state it leaves for the next.
#include "monitor/core/viewcap.h"
#include "monitor/core/watchfilter.h"

#include <QTest>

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

QTEST_GUILESS_MAIN(tst_WatchFilter)
#include "tst_watchfilter.moc"
