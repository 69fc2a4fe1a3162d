// The watch filter over sequences of arrivals: what each shows and the
// line-end state it leaves for the next.
#include "monitor/core/viewcap.h"
#include "monitor/core/watchfilter.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using monitor::LineEndState;
using monitor::WatchFilter;

namespace {

// Arrivals are written with C escapes; "-" as a shown result means nothing shown.
struct Step {
    QByteArray arrival;
    QByteArray shown; // "-" for not shown
};

QByteArray render(const QByteArray* out) {
    return out ? *out : QByteArray("-");
}

// The normaliser one character at a time, straight from its state table:
// the oracle for the bulk pass.
QByteArray referenceNormalise(const QByteArray& text, LineEndState& st) {
    QByteArray out;
    for (const char c : text) {
        // NULs go before anything reads the state, so they neither use up a pending skip nor part
        // a CR from its LF: CR, NUL, LF comes out as one CR LF.
        if (c == '\0')
            continue;
        // The skip lasts for one non-NUL character, whatever that is. With the flag set, "\nX"
        // loses its LF; "X\n" clears the flag on the X, and its LF then gains a CR like any lone
        // one.
        if (st.SkipNextLf) {
            st.SkipNextLf = false;
            if (c == '\n')
                continue;
        }
        // Must be read before LastChar is overwritten below. For "\r\r" the first CR goes out
        // alone, the second sees LastChar "\r" and puts an LF ahead of itself, and the end of the
        // text completes the second, giving "\r\n\r\n".
        const bool lastIsCr = st.LastChar == "\r";
        if (c == '\n' && !lastIsCr)
            out += '\r';
        else if (lastIsCr && c != '\n')
            out += '\n';
        out += c;
        st.LastChar = QByteArray(1, c);
    }
    // The output is shown now and cannot wait for the next arrival, so a final CR gets its LF at
    // once, and the flag remembers to drop an LF that opens the next text. This runs for an empty
    // text too: a start state with LastChar "\r" yields "\n" from no input at all.
    if (st.LastChar == "\r") {
        out += '\n';
        st.LastChar = "\n";
        st.SkipNextLf = true;
    }
    return out;
}

// Bytes with many line ends and NULs, in runs of ordinary text.
QByteArray lineNoise(QRandomGenerator& rng, qsizetype length) {
    // The array is a list of characters, not a string literal, so sizeof gives 6 with the NUL
    // counted and no terminator added; bounded() leaves out its upper limit, which keeps the index
    // within 0 to 5.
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

// Whole-callsign matching written from its rules as a regular expression:
// the oracle for the filter's scan. The SSID group is atomic: "-16" is no
// SSID, and its "-1" is not given back to leave K1ZZ standing before a '-'.
bool referenceContainsCallsign(const QByteArray& text, const QByteArray& callsign) {
    // Compiled patterns are kept because the random scan test asks about a handful of callsigns
    // thousands of times. The key is the exact bytes, so "k1zz" and "K1ZZ" get an entry each.
    static QHash<QByteArray, QRegularExpression> compiled;
    if (const auto it = compiled.constFind(callsign); it != compiled.constEnd())
        return it->match(QString::fromLatin1(text)).hasMatch();
    // Latin-1 turns each byte into one character, so 0xE9 becomes a letter outside A-Z. The
    // boundary classes do not count it, and "\xE9K1ZZ\xE9" is a hit.
    const QString call = QRegularExpression::escape(QString::fromLatin1(callsign));
    // A callsign with its own SSID gets no optional group and has to stand as written: K1ZZ-1
    // fails on K1ZZ-12 because a digit follows. For plain K1ZZ the group takes "-12" or "-7", and
    // takes nothing from "K1ZZ-", where the dash itself ends the callsign.
    const QString ssid =
        callsign.contains('-') ? QString() : QStringLiteral("(?>(?:-(?:1[0-5]|[0-9]))?)");
    // The look-arounds use up no characters and forbid rather than require a neighbour, so the
    // start and the end of the text pass as boundaries too.
    const QRegularExpression re(QStringLiteral("(?<![A-Za-z0-9])") + call + ssid +
                                    QStringLiteral("(?![A-Za-z0-9])"),
                                QRegularExpression::CaseInsensitiveOption);
    compiled.insert(callsign, re);
    return re.match(QString::fromLatin1(text)).hasMatch();
}

// The exact text as a pattern that means that text and nothing else: every
// byte but a letter or digit written as \xHH.
QByteArray escapedPattern(const QByteArray& text) {
    QByteArray out;
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
        else
            out += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    }
    return out;
}

// The callsign rules as the same pattern the oracle uses, for pattern mode.
QByteArray callsignPattern(const QByteArray& callsign) {
    const QByteArray ssid = callsign.contains('-') ? QByteArray() : "(?>(?:-(?:1[0-5]|[0-9]))?)";
    return "(?i)(?<![A-Za-z0-9])" + escapedPattern(callsign) + ssid + "(?![A-Za-z0-9])";
}

// Both fields matter. Two states with LastChar "\n" but different flags turn a following "\nA"
// into "A" when the flag is set and into "\r\nA" when it is not.
bool sameState(const LineEndState& a, const LineEndState& b) {
    return a.LastChar == b.LastChar && a.SkipNextLf == b.SkipNextLf;
}

// The line-end pass's block codes: the fastest the CPU has runs in every
// test; the short tables against the reference run each of them.
struct CodeRow {
    monitor::LineEndCode code;
    const char* name;
};
constexpr CodeRow kCodes[] = {{monitor::LineEndCode::Bytes, "bytes"},
                              {monitor::LineEndCode::Ssse3, "SSSE3"},
                              {monitor::LineEndCode::Avx512, "AVX-512"}};

} // namespace

// The row's block code; a row for a code the CPU lacks is skipped.
#define USE_ROW_CODE()                                                                             \
    do {                                                                                           \
        QFETCH(int, code);                                                                         \
        if (!monitor::setLineEndCode(monitor::LineEndCode(code)))                                  \
            QSKIP("this CPU lacks that block code");                                               \
    } while (false)

Q_DECLARE_METATYPE(QList<QByteArray>)

class TstWatchFilter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { best_ = monitor::lineEndCode(); }
    void cleanup() { monitor::setLineEndCode(best_); }
    void sequences_data();
    void sequences();
    void noWatchChangesNothing();
    void stateAfterTrailingCr();
    void capOnViewsOfDifferentLengths_data();
    void capOnViewsOfDifferentLengths();
    void hugeArrivalEndsWithinCap();
    void bulkPassMatchesReference_data() { addCodeRows(); }
    void bulkPassMatchesReference();
    void blockEdgesMatchReference_data();
    void blockEdgesMatchReference();
    void sparseLineEndsMatchReference_data() { addCodeRows(); }
    void sparseLineEndsMatchReference();
    void tailMatchesWholePass_data();
    void tailMatchesWholePass();
    void windowTailLeavesViewsAsWholeOutput();
    void outputKeptAcrossArrivals();
    void callsignForm_data();
    void callsignForm();
    void callsignMatch_data();
    void callsignMatch();
    void callsignScanMatchesReference();
    void exactScanMatchesReference();
    void callsignAfterPortCharacter();
    void callsignAfterEveryPortCharacter();
    void patternAfterPortCharacter();

private:
    static void addCodeRows() {
        QTest::addColumn<int>("code");
        for (const CodeRow& c : kCodes)
            QTest::newRow(c.name) << int(c.code);
    }
    monitor::LineEndCode best_ = monitor::LineEndCode::Bytes;
};

void TstWatchFilter::sequences_data() {
    QTest::addColumn<QByteArray>("watch");
    QTest::addColumn<QString>("mode");
    // Alternating arrival, expected output.
    QTest::addColumn<QList<QByteArray>>("steps");
    // Rows whose watched text stands as a whole callsign wherever it is
    // matched, so that callsign matching must show exactly the same.
    QTest::addColumn<bool>("callsignToo");
    using L = QList<QByteArray>;

    QTest::addRow("trailing CR completed")
        << QByteArray("ABC") << "false" << L{"xxABCxx\r", "xxABCxx\r\n"} << false;
    QTest::addRow("LF after completed CR dropped")
        << QByteArray("ABC") << "false" << L{"xxABCxx\r", "xxABCxx\r\n", "\nABC yy\r", "ABC yy\r\n"}
        << false;
    QTest::addRow("skip cleared by other char")
        << QByteArray("ABC") << "false" << L{"xxABCxx\r", "xxABCxx\r\n", "ABC\n", "ABC\r\n"}
        << false;
    QTest::addRow("lone LF") << QByteArray("ABC") << "false" << L{"ABC\ndef", "ABC\r\ndef"} << true;
    QTest::addRow("lone CR") << QByteArray("ABC") << "false" << L{"ABC\rdef", "ABC\r\ndef"} << true;
    QTest::addRow("CR CR") << QByteArray("ABC") << "false" << L{"ABC\r\rdef", "ABC\r\n\r\ndef"}
                           << true;
    QTest::addRow("CR LF unchanged")
        << QByteArray("ABC") << "false" << L{"ABC\r\ndef", "ABC\r\ndef"} << true;
    QTest::addRow("LF LF") << QByteArray("ABC") << "false" << L{"ABC\n\n", "ABC\r\n\r\n"} << true;
    QTest::addRow("NUL removed") << QByteArray("ABC") << "false"
                                 << L{QByteArray("ABC\0d", 5), "ABCd"} << true;
    QTest::addRow("NUL between CR and LF")
        << QByteArray("ABC") << "false" << L{QByteArray("ABC\r\0\nd", 7), "ABC\r\nd"} << true;
    QTest::addRow("NUL defeats match")
        << QByteArray("ABC") << "false" << L{QByteArray("AB\0C", 4), "-"} << true;
    QTest::addRow("first arrival starting with LF")
        << QByteArray("ABC") << "false" << L{"\nABC", "\r\nABC"} << true;
    QTest::addRow("skip survives ignored arrival")
        << QByteArray("ABC") << "false"
        << L{"ABC\r", "ABC\r\n", "nothing here\r\n", "-", "\nABC", "ABC"} << true;
    QTest::addRow("CR split across arrivals")
        << QByteArray("ABC") << "false"
        << L{"line ABC\r", "line ABC\r\n", "\nnext ABC\r\n", "next ABC\r\n"} << true;
    QTest::addRow("case matters") << QByteArray("abc") << "false" << L{"xxABCxx", "-"} << false;
    QTest::addRow("trailing space in watch")
        << QByteArray("Q ") << "false" << L{"xxQ", "-"} << false;
    QTest::addRow("watch longer than arrival")
        << QByteArray("ABCD") << "false" << L{"ABC", "-"} << true;
    QTest::addRow("spaces watched")
        << QByteArray("   ") << "false" << L{"a   b", "a   b", "a b", "-"} << false;
    QTest::addRow("TRUE drops first char after match")
        << QByteArray("X") << "TRUE" << L{"Xabc", "abc"} << false;
    QTest::addRow("TRUE, match only char")
        << QByteArray("X") << "TRUE" << L{"X", "-", "\nXy", "Xy"} << false;
    QTest::addRow("TRUE drop of a CR")
        << QByteArray("ABC") << "TRUE" << L{"\rABC\r", "ABC\r\n"} << true;
    QTest::addRow("true lower case drops nothing")
        << QByteArray("X") << "true" << L{"Xabc", "Xabc"} << false;
    QTest::addRow("FALSE drops nothing")
        << QByteArray("X") << "FALSE" << L{"Xabc", "Xabc"} << false;
    QTest::addRow("TRUE with blank drops nothing")
        << QByteArray("X") << "TRUE " << L{"Xabc", "Xabc"} << false;
    QTest::addRow("high bytes pass") << QByteArray("\xE9t\xE9") << "false"
                                     << L{"\x80\xE9t\xE9\xFF", "\x80\xE9t\xE9\xFF"} << false;
}

void TstWatchFilter::sequences() {
    QFETCH(QByteArray, watch);
    QFETCH(QString, mode);
    QFETCH(QList<QByteArray>, steps);
    QFETCH(bool, callsignToo);
    // Pattern mode with the text escaped: exactly what exact mode does, but
    // for the port character, which only exact mode tests.
    for (const monitor::WatchMatch match :
         {monitor::WatchMatch::Exact, monitor::WatchMatch::Callsign,
          monitor::WatchMatch::Pattern}) {
        if (match == monitor::WatchMatch::Callsign && !callsignToo)
            continue;
        if (match == monitor::WatchMatch::Pattern && mode == QLatin1String("TRUE"))
            continue;
        WatchFilter f;
        f.setMatch(match);
        const QByteArray watched =
            match == monitor::WatchMatch::Pattern ? escapedPattern(watch) : watch;
        for (int i = 0; i + 1 < steps.size(); i += 2) {
            const QByteArray got = render(f.FilterArrival(steps[i], watched, mode));
            QCOMPARE(got, steps[i + 1]);
        }
    }
}

void TstWatchFilter::noWatchChangesNothing() {
    WatchFilter f;
    QVERIFY(!f.FilterArrival("anything\r", QByteArray(), "false"));
    QVERIFY(f.state().LastChar.isEmpty());
    QVERIFY(!f.state().SkipNextLf);
    // Nothing shown: the state the next shown arrival sees is still the start state.
    QCOMPARE(render(f.FilterArrival("\nABC", "ABC", "false")), QByteArray("\r\nABC"));
}

void TstWatchFilter::stateAfterTrailingCr() {
    WatchFilter f;
    QCOMPARE(render(f.FilterArrival("xxABCxx\r", "ABC", "false")), QByteArray("xxABCxx\r\n"));
    QCOMPARE(f.state().LastChar, QByteArray("\n"));
    QVERIFY(f.state().SkipNextLf);
    // An arrival emptied by the mode drop leaves the state alone.
    QVERIFY(!f.FilterArrival("X", "X", "TRUE"));
    QVERIFY(f.state().SkipNextLf);
}

void TstWatchFilter::capOnViewsOfDifferentLengths_data() {
    QTest::addColumn<int>("viewLength");
    QTest::addColumn<int>("outLength");
    QTest::addColumn<int>("expectedLength");
    QTest::addRow("below cap") << 14000 << 999 << 14999;
    QTest::addRow("exactly at cap kept") << 14000 << 1000 << 15000;
    QTest::addRow("just past cap") << 14999 << 2 << 8000;
    QTest::addRow("empty view, huge output") << 0 << 20000 << 8000;
    QTest::addRow("cleared view stays") << 0 << 1000 << 1000;
}

void TstWatchFilter::capOnViewsOfDifferentLengths() {
    QFETCH(int, viewLength);
    QFETCH(int, outLength);
    QFETCH(int, expectedLength);
    QByteArray view;
    for (int i = 0; i < viewLength; ++i)
        view.append(char('a' + i % 26));
    QByteArray out;
    for (int i = 0; i < outLength; ++i)
        out.append(char('0' + i % 10));
    const QByteArray result = monitor::appendCapped(view, out);
    QCOMPARE(result.size(), expectedLength);
    // Byte-exact: always the tail of what the view would hold uncut.
    QCOMPARE(result, (view + out).right(expectedLength));
}

void TstWatchFilter::hugeArrivalEndsWithinCap() {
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
    const QByteArray view = monitor::appendCapped(QByteArray(100, 'v'), *out);
    QCOMPARE(view.size(), monitor::kViewKeep);
    QVERIFY(view.endsWith("Q0XYZ\r\n"));
}

void TstWatchFilter::bulkPassMatchesReference() {
    USE_ROW_CODE();
    QRandomGenerator rng(10);
    for (int round = 0; round < 4000; ++round) {
        // Mostly short arrivals, some longer than one block of the bulk scan.
        const qsizetype length = rng.bounded(round % 4 ? 40 : 300);
        QByteArray text = lineNoise(rng, length);
        if (rng.bounded(2)) // long ordinary runs too
            text.insert(rng.bounded(int(text.size()) + 1), QByteArray(rng.bounded(70), 'r'));
        for (const LineEndState& start : startStates()) {
            LineEndState fast = start, slow = start;
            const QByteArray got = monitor::normaliseLineEnds(text, fast);
            QCOMPARE(got, referenceNormalise(text, slow));
            QVERIFY(sameState(fast, slow));
        }
    }
}

namespace {
// Text of length ordinary bytes with piece placed at at.
QByteArray placed(qsizetype length, qsizetype at, const QByteArray& piece) {
    QByteArray text(length, 'a');
    text.replace(at, piece.size(), piece);
    return text;
}

// The text in two arrivals split at each of cuts, from every start state,
// against the reference over the same two arrivals.
void compareSplits(const QByteArray& text, const QList<qsizetype>& cuts) {
    for (const qsizetype cut : cuts) {
        for (const LineEndState& start : startStates()) {
            LineEndState fast = start, slow = start;
            QByteArray got = monitor::normaliseLineEnds(text.first(cut), fast);
            QByteArray want = referenceNormalise(text.first(cut), slow);
            QVERIFY(sameState(fast, slow));
            got += monitor::normaliseLineEnds(text.sliced(cut), fast);
            want += referenceNormalise(text.sliced(cut), slow);
            QCOMPARE(got, want);
            QVERIFY(sameState(fast, slow));
        }
    }
}
} // namespace

void TstWatchFilter::blockEdgesMatchReference_data() {
    // The bulk pass works in blocks of 16, 32 and 64 bytes, takes the rest
    // as a masked block or as the text's last 64 bytes again, and looks one
    // byte past a block: line ends and NULs on both sides of those edges, in
    // each block code.
    QList<std::pair<QByteArray, QByteArray>> cases;
    auto add = [&](const QByteArray& name, const QByteArray& text) { cases.append({name, text}); };
    for (const int edge : {15, 16, 31, 32, 47, 63, 64, 95, 127, 128}) {
        const qsizetype n = edge < 64 ? 80 : 150;
        const QByteArray at = QByteArray::number(edge);
        add("CR LF across " + at, placed(n, edge, "\r\n"));
        add("CR CR across " + at, placed(n, edge, "\r\r"));
        add("LF LF across " + at, placed(n, edge, "\n\n"));
        add("LF CR across " + at, placed(n, edge, "\n\r"));
        add("CR NUL LF across " + at, placed(n, edge, QByteArray("\r\0\n", 3)));
        add("CR NUL across " + at, placed(n, edge, QByteArray("\r\0b", 3)));
        add("NUL after CR LF at " + at, placed(n, edge, QByteArray("\r\n\0", 3)));
        add("CR ends text of " + QByteArray::number(edge + 1), placed(edge + 1, edge, "\r"));
        add("CR before last byte, " + QByteArray::number(edge + 2), placed(edge + 2, edge, "\r"));
        add("CR LF ends text of " + QByteArray::number(edge + 2), placed(edge + 2, edge, "\r\n"));
    }
    add("line ends only", QByteArray(70, '\r') + QByteArray(70, '\n'));
    add("CR LF pairs", QByteArray("\r\n").repeated(40));
    add("LF CR pairs", QByteArray("\n\r").repeated(40));
    add("lone line ends, long", QByteArray("ab\rc\nd").repeated(40));
    add("no line end", QByteArray(100, 'z'));
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");
    for (const CodeRow& c : kCodes)
        for (const auto& [name, text] : cases)
            QTest::addRow("%s: %s", c.name, name.constData()) << text << int(c.code);
}

void TstWatchFilter::blockEdgesMatchReference() {
    USE_ROW_CODE();
    QFETCH(QByteArray, text);
    QList<qsizetype> everyPlace;
    for (qsizetype cut = 0; cut <= text.size(); ++cut)
        everyPlace.append(cut);
    compareSplits(text, everyPlace);
}

void TstWatchFilter::sparseLineEndsMatchReference() {
    // Monitor-like text: long runs between line ends, NULs rare or none, so
    // that whole blocks take the bulk pass.
    USE_ROW_CODE();
    QRandomGenerator rng(31);
    for (int round = 0; round < 500; ++round) {
        const int nulPerMille = round % 3 ? 0 : 5;
        QByteArray text(rng.bounded(300), Qt::Uninitialized);
        for (char& c : text) {
            const int r = rng.bounded(1000);
            c = r < nulPerMille ? '\0' : r < 40 ? "\r\n"[r % 2] : char('A' + r % 58);
        }
        QList<qsizetype> cuts{0, text.size()};
        for (int i = 0; i < 6; ++i)
            cuts.append(rng.bounded(int(text.size()) + 1));
        compareSplits(text, cuts);
        if (QTest::currentTestFailed())
            return;
    }
}

void TstWatchFilter::tailMatchesWholePass_data() {
    QTest::addColumn<int>("tailNeeded");
    QTest::addColumn<int>("nulPercent");
    for (const int needed : {monitor::kViewKeep, int(monitor::kOutputReplacingView)}) {
        QTest::addRow("%d, line noise", needed) << needed << 30;
        QTest::addRow("%d, few NULs", needed) << needed << 1;
        QTest::addRow("%d, mostly NULs", needed) << needed << 95;
    }
}

void TstWatchFilter::tailMatchesWholePass() {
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
                const QByteArray full = monitor::normaliseLineEnds(text, whole);
                const QByteArray got = monitor::normaliseLineEndsTail(text, tail, tailNeeded);
                QVERIFY(sameState(tail, whole));
                QVERIFY(full.endsWith(got));
                QCOMPARE(got.size() >= tailNeeded ? got.right(tailNeeded) : got,
                         full.size() >= tailNeeded ? full.right(tailNeeded) : full);
            }
        }
    }
}

void TstWatchFilter::windowTailLeavesViewsAsWholeOutput() {
    // What the window asks for: views of any length end up exactly as the
    // whole output would leave them, and so does the next arrival.
    QRandomGenerator rng(11);
    for (const qsizetype length : {qsizetype(15000), qsizetype(15003), qsizetype(40000)}) {
        for (const monitor::WatchMatch match :
             {monitor::WatchMatch::Exact, monitor::WatchMatch::Callsign,
              monitor::WatchMatch::Pattern}) {
            // A line end after the watched text lets it stand as a callsign too.
            const QByteArray arrival = (match != monitor::WatchMatch::Callsign ? "ABC" : "ABC\n") +
                                       lineNoise(rng, length) + "\r";
            for (const int viewLength : {0, 7999, 14999}) {
                WatchFilter whole, window;
                whole.setMatch(match);
                window.setMatch(match);
                const auto full = whole.FilterArrival(arrival, "ABC", "false");
                const auto got =
                    window.FilterArrival(arrival, "ABC", "false", monitor::kOutputReplacingView);
                QVERIFY(full && got);
                const QByteArray view(viewLength, 'v');
                QCOMPARE(monitor::appendCapped(view, *got), monitor::appendCapped(view, *full));
                QVERIFY(sameState(window.state(), whole.state()));
                QCOMPARE(render(window.FilterArrival("\nABC", "ABC", "false")),
                         render(whole.FilterArrival("\nABC", "ABC", "false")));
            }
        }
    }
}

void TstWatchFilter::outputKeptAcrossArrivals() {
    // An output the caller keeps a copy of is never written over by the next.
    WatchFilter f;
    const QByteArray first = *f.FilterArrival("ABC one\n", "ABC", "false");
    const QByteArray second = *f.FilterArrival("ABC two\r", "ABC", "false");
    QCOMPARE(first, QByteArray("ABC one\r\n"));
    QCOMPARE(second, QByteArray("ABC two\r\n"));
    QCOMPARE(render(f.FilterArrival("ABC three", "ABC", "false")), QByteArray("ABC three"));
    QCOMPARE(second, QByteArray("ABC two\r\n"));
}

void TstWatchFilter::callsignForm_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("form");
    QTest::addRow("call") << QByteArray("K1ZZ") << true;
    QTest::addRow("lower case") << QByteArray("k1zz") << true;
    QTest::addRow("one character") << QByteArray("Q") << true;
    QTest::addRow("nine") << QByteArray("ABCDEFGH9") << true;
    QTest::addRow("ten") << QByteArray("ABCDEFGH90") << false;
    QTest::addRow("node alias") << QByteArray("QNODE") << true;
    QTest::addRow("SSID 0") << QByteArray("K1ZZ-0") << true;
    QTest::addRow("SSID 7") << QByteArray("K1ZZ-7") << true;
    QTest::addRow("SSID 15") << QByteArray("K1ZZ-15") << true;
    QTest::addRow("SSID 16") << QByteArray("K1ZZ-16") << false;
    QTest::addRow("SSID 05") << QByteArray("K1ZZ-05") << false;
    QTest::addRow("dash alone") << QByteArray("K1ZZ-") << false;
    QTest::addRow("SSID only") << QByteArray("-7") << false;
    QTest::addRow("two SSIDs") << QByteArray("K1ZZ-1-2") << false;
    QTest::addRow("digipeated") << QByteArray("K1ZZ*") << false;
    QTest::addRow("empty") << QByteArray() << false;
    QTest::addRow("blank") << QByteArray(" ") << false;
    QTest::addRow("inner blank") << QByteArray("K1 ZZ") << false;
    QTest::addRow("trailing blank") << QByteArray("K1ZZ ") << false;
    QTest::addRow("prompt") << QByteArray("=>") << false;
    QTest::addRow("high letter") << QByteArray("K\xC9ZZ") << false;
    QTest::addRow("NUL") << QByteArray("K1\0ZZ", 5) << false;
}

void TstWatchFilter::callsignForm() {
    QFETCH(QByteArray, text);
    QFETCH(bool, form);
    QCOMPARE(monitor::isCallsignForm(text), form);
}

void TstWatchFilter::callsignMatch_data() {
    QTest::addColumn<QByteArray>("callsign");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("hit");
    const QByteArray k("K1ZZ"), k7("K1ZZ-7");
    QTest::addRow("with an SSID") << k << QByteArray("fm K1ZZ-7 to APRS") << true;
    QTest::addRow("letter after") << k << QByteArray("fm K1ZZA to APRS") << false;
    QTest::addRow("letter before") << k << QByteArray("fm AK1ZZ to APRS") << false;
    QTest::addRow("digit before") << k << QByteArray("fm 9K1ZZ to APRS") << false;
    QTest::addRow("digit after") << k << QByteArray("K1ZZ9>APRS") << false;
    QTest::addRow("two-digit SSID") << k << QByteArray("fm K1ZZ-12 to") << true;
    QTest::addRow("SSID 15") << k << QByteArray("K1ZZ-15>APRS") << true;
    QTest::addRow("SSID 16 is none") << k << QByteArray("K1ZZ-16>APRS") << false;
    QTest::addRow("SSID 05 is none") << k << QByteArray("K1ZZ-05>APRS") << false;
    QTest::addRow("lower case") << k << QByteArray("k1zz>APRS,TCPIP*:hello") << true;
    QTest::addRow("watched in lower case") << QByteArray("k1zz") << QByteArray("K1ZZ>APRS") << true;
    QTest::addRow("digipeated") << k << QByteArray("Q2AB>APRS,via Q1DI,K1ZZ*:x") << true;
    QTest::addRow("digipeated with SSID") << k << QByteArray("via Q1DI,K1ZZ-3*,WIDE2") << true;
    QTest::addRow("end of the text") << k << QByteArray("heard K1ZZ") << true;
    QTest::addRow("start of the text") << k << QByteArray("K1ZZ") << true;
    QTest::addRow("end of the text with SSID") << k << QByteArray("heard K1ZZ-9") << true;
    QTest::addRow("dash without SSID") << k << QByteArray("K1ZZ- QRT") << true;
    QTest::addRow("dash at the end") << k << QByteArray("K1ZZ-") << true;
    QTest::addRow("line end after") << k << QByteArray("K1ZZ\r\n") << true;
    QTest::addRow("NUL around") << k << QByteArray("\0K1ZZ\0", 6) << true;
    QTest::addRow("high byte around") << k << QByteArray("\xE9K1ZZ\xE9") << true;
    QTest::addRow("first miss, later hit") << k << QByteArray("K1ZZA AK1ZZ K1ZZ") << true;
    QTest::addRow("overlapping misses") << QByteArray("ZZ") << QByteArray("ZZZ ZZZZ") << false;
    QTest::addRow("too short") << k << QByteArray("K1Z") << false;
    QTest::addRow("that SSID") << k7 << QByteArray("fm K1ZZ-7 to") << true;
    QTest::addRow("that SSID digipeated") << k7 << QByteArray("via K1ZZ-7*,WIDE2") << true;
    QTest::addRow("other SSID") << k7 << QByteArray("fm K1ZZ-1 to") << false;
    QTest::addRow("SSID that runs on") << k7 << QByteArray("fm K1ZZ-71 to") << false;
    QTest::addRow("no SSID") << k7 << QByteArray("fm K1ZZ to") << false;
    QTest::addRow("SSID 1 is not 12")
        << QByteArray("K1ZZ-1") << QByteArray("K1ZZ-12>APRS") << false;
    QTest::addRow("SSID 1") << QByteArray("K1ZZ-1") << QByteArray("K1ZZ-1>APRS") << true;
    QTest::addRow("SSID lower case text") << k7 << QByteArray("k1zz-7>APRS") << true;
    QTest::addRow("SSID 0 is written") << QByteArray("K1ZZ-0") << QByteArray("K1ZZ>APRS") << false;
    QTest::addRow("a letter that folds") << QByteArray("Q") << QByteArray("1 q") << true;
    QTest::addRow("control bytes near letters")
        << QByteArray("K1ZZ") << QByteArray("\x0B\x31\x1A\x1A K\x11ZZ k1z\x1A") << false;
    QTest::addRow("long text, hit past a block")
        << k << QByteArray(40, 'a') + " xK1ZZ K1ZZA K1ZZ-7*," + QByteArray(40, 'b') << true;
    QTest::addRow("long text, miss") << k << QByteArray(200, 'K') + "1ZZ" << false;
}

void TstWatchFilter::callsignMatch() {
    QFETCH(QByteArray, callsign);
    QFETCH(QByteArray, text);
    QFETCH(bool, hit);
    QCOMPARE(monitor::containsCallsign(text, callsign), hit);
    QCOMPARE(referenceContainsCallsign(text, callsign), hit);
    // Through the filter: shown exactly when it stands there.
    WatchFilter f;
    f.setMatch(monitor::WatchMatch::Callsign);
    QCOMPARE(f.FilterArrival(text, callsign, "false") != nullptr, hit);
    // And in pattern mode, through the oracle's own rules as a pattern.
    WatchFilter p;
    p.setMatch(monitor::WatchMatch::Pattern);
    QCOMPARE(p.FilterArrival(text, callsignPattern(callsign), "false") != nullptr, hit);
}

void TstWatchFilter::callsignScanMatchesReference() {
    // Texts dense in near misses, of lengths around the scan's 16-byte
    // blocks, with the callsign at every distance from a block's edge.
    static const char kBytes[] = {'K', 'k', '1', 'Z', 'z',  '-', '*',    ' ',    '0',
                                  '5', '7', ',', '>', '\0', 'A', '\x0B', '\x1A', char(0xCB)};
    const QList<QByteArray> calls = {"K1ZZ", "K1ZZ-7", "K1ZZ-15", "Z", "ZK", "KZ1Z5ZK1Z"};
    QRandomGenerator rng(23);
    for (int round = 0; round < 20000; ++round) {
        QByteArray text(rng.bounded(round % 8 ? 40 : 90), Qt::Uninitialized);
        for (char& c : text)
            c = kBytes[rng.bounded(int(sizeof kBytes))];
        const QByteArray& call = calls[round % calls.size()];
        if (round % 3 == 0)
            text.insert(rng.bounded(int(text.size()) + 1), round % 2 ? call : call.toLower());
        QVERIFY2(monitor::containsCallsign(text, call) == referenceContainsCallsign(text, call),
                 (call + " in " + text.toPercentEncoding()).constData());
    }
}

void TstWatchFilter::exactScanMatchesReference() {
    // The exact search tests 16 places at a time for the first and last
    // bytes: texts of few letters, dense in such places, around its blocks'
    // edges and long enough to give up on them; every match found, as
    // indexOf finds them one after the other (marks that touch make one).
    static const char kBytes[] = {'a', 'a', 'b', 'Q', 'Z', '0'};
    const QList<QByteArray> watches = {"Q0XYZ", "aa", "ab",   "aba",
                                       "aaab",  "Q",  "bQ0b", "aaaaaaaaaaaaaaaaaaab"};
    QRandomGenerator rng(29);
    for (int round = 0; round < 6000; ++round) {
        QByteArray text(rng.bounded(round % 10 ? 60 : 2000), Qt::Uninitialized);
        for (char& c : text)
            c = kBytes[rng.bounded(int(sizeof kBytes))];
        const QByteArray& watch = watches[round % watches.size()];
        if (round % 3 == 0)
            text.insert(rng.bounded(int(text.size()) + 1), watch);
        QList<monitor::ByteRange> each;
        for (qsizetype at = text.indexOf(watch); at >= 0;
             at = text.indexOf(watch, at + watch.size()))
            each.append({at, watch.size()});
        WatchFilter f;
        f.setHighlight(true);
        const auto out = f.FilterArrival(text, watch, "false");
        QCOMPARE(out != nullptr, !each.isEmpty());
        QVERIFY2(f.highlights() == monitor::mergedRanges(each),
                 (watch + " in " + text).constData());
    }
}

void TstWatchFilter::callsignAfterPortCharacter() {
    // labMonDDE puts the port before the monitor text: the callsign right
    // after it stands whole, and the port is then dropped as ever.
    WatchFilter f;
    f.setMatch(monitor::WatchMatch::Callsign);
    QCOMPARE(render(f.FilterArrival("1K1ZZ>APRS:hi\r", "K1ZZ", "TRUE")),
             QByteArray("K1ZZ>APRS:hi\r\n"));
    QCOMPARE(render(f.FilterArrival("2AK1ZZ>APRS:hi\r", "K1ZZ", "TRUE")), QByteArray("-"));
    QCOMPARE(render(f.FilterArrival("K", "K", "TRUE")), QByteArray("-"));
    QCOMPARE(render(f.FilterArrival("", "K", "TRUE")), QByteArray("-"));
    // Without the port mode the first character is text like any other.
    QCOMPARE(render(f.FilterArrival("1K1ZZ>APRS:hi\r", "K1ZZ", "false")), QByteArray("-"));
}

void TstWatchFilter::callsignAfterEveryPortCharacter() {
    // packet-host with several sources (or a multi-port TNC) sends 1 to 9
    // and A to G in front: each is skipped before the test, a list's too.
    for (const char port : QByteArray("123456789ABCDEFG")) {
        WatchFilter one, list;
        one.setMatch(monitor::WatchMatch::Callsign);
        list.setMatch(monitor::WatchMatch::Callsign);
        const QByteArray arrival = port + QByteArray("K1ZZ>APRS:hi\r");
        QCOMPARE(render(one.FilterArrival(arrival, "K1ZZ", "TRUE")),
                 QByteArray("K1ZZ>APRS:hi\r\n"));
        QCOMPARE(render(list.FilterArrival(arrival, "Q0XYZ K1ZZ", "TRUE")),
                 QByteArray("K1ZZ>APRS:hi\r\n"));
    }
}

void TstWatchFilter::patternAfterPortCharacter() {
    // A pattern sees the monitor text without the port in front: ^ stands
    // before the sending callsign, and the port itself never matches.
    for (const char port : QByteArray("19G")) {
        const QByteArray arrival = port + QByteArray("K1ZZ>APRS:hi\r");
        WatchFilter f;
        f.setMatch(monitor::WatchMatch::Pattern);
        QCOMPARE(render(f.FilterArrival(arrival, "^K1ZZ>", "TRUE")),
                 QByteArray("K1ZZ>APRS:hi\r\n"));
        QVERIFY(!f.FilterArrival(arrival, QByteArray(1, port) + "K1ZZ", "TRUE"));
        // Without labMonDDE the first byte is text like any other.
        QVERIFY(!f.FilterArrival(arrival, "^K1ZZ>", "false"));
    }
}

QTEST_GUILESS_MAIN(TstWatchFilter)
#include "tst_watchfilter.moc"
