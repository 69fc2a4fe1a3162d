// What the three match modes take at Set and what they find: callsign
// lists, patterns (their refusals, flags, anchors and limits) and the places
// of the matches in the shown text, each also through FilterArrival.
#include "monitor/core/viewcap.h"
#include "monitor/core/watchfilter.h"

#include <QRandomGenerator>
#include <QTest>

using monitor::ByteRange;
using monitor::WatchFilter;
using monitor::WatchMatch;

namespace {

// Callsigns count up from K0ZZ, so calls(16) ends with K15ZZ and calls(17) holds the same sixteen
// plus K16ZZ. The limit rows rely on K15ZZ being in both.
QByteArray calls(int n) {
    QByteArrayList list;
    for (int i = 0; i < n; ++i)
        list << "K" + QByteArray::number(i) + "ZZ";
    return list.join(' ');
}

WatchFilter filterFor(WatchMatch match, bool highlight = false) {
    WatchFilter f;
    f.setMatch(match);
    f.setHighlight(highlight);
    return f;
}

// A null pointer is FilterArrival's way of showing nothing. The dash lets such a result be
// compared and printed like any other.
QByteArray render(const QByteArray* out) {
    return out ? *out : QByteArray("-");
}

// The shown bytes with each highlighted place in [brackets].
QByteArray marked(const QByteArray* out, const QList<ByteRange>& places) {
    if (!out)
        return "-";
    QByteArray m = *out;
    // Brackets go in from the last place to the first, and the closing one before the opening one,
    // so no insertion shifts an offset still to be used. With places at 1 to 5 and 7 to 9 in
    // "xABABy AB" the inserts fall at 9, 7, 5 and 1, giving "x[ABAB]y [AB]". The places must be in
    // ascending order and apart.
    for (auto it = places.crbegin(); it != places.crend(); ++it) {
        m.insert(it->end(), ']');
        m.insert(it->start, '[');
    }
    return m;
}

} // namespace

Q_DECLARE_METATYPE(QList<ByteRange>)

class TstWatchMatch : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs a slot once for each row that the slot of the same name with _data has added,
    // so the two names must stay in step.
    void callsignList_data();
    void callsignList();
    void callsignSetMatchesEachCallsign();
    void pattern_data();
    void pattern();
    void badPattern_data();
    void badPattern();
    void matchLimit();
    void highlights_data();
    void highlights();
    void highlightsOfATail();
    void highlightsOnlyWhereAViewKeeps();
    void noHighlightsWithoutTheOption();
};

void TstWatchMatch::callsignList_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("parsed"); // empty: refused
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<QByteArray>("arrival");
    QTest::addColumn<bool>("shown");
    using L = QByteArrayList;
    QTest::addRow("spaces") << QByteArray("K1ZZ W2AB-7 N0CALL") << L{"K1ZZ", "W2AB-7", "N0CALL"}
                            << QByteArray() << QByteArray("N0CALL>APRS:hi") << true;
    QTest::addRow("commas") << QByteArray("K1ZZ,W2AB-7,N0CALL") << L{"K1ZZ", "W2AB-7", "N0CALL"}
                            << QByteArray() << QByteArray("W2AB-7>APRS:hi") << true;
    // Leading, trailing and repeated separators leave no empty entries. An entry without an SSID
    // also takes the callsign with one, here K1ZZ-3.
    QTest::addRow("runs of both") << QByteArray(" K1ZZ  W2AB-7, ,N0CALL, ")
                                  << L{"K1ZZ", "W2AB-7", "N0CALL"} << QByteArray()
                                  << QByteArray("K1ZZ-3>APRS:hi") << true;
    // Both halves are near misses: W2AB-7 names its SSID, so W2AB-8 is another station, and K1ZZA
    // goes on with a letter after K1ZZ.
    QTest::addRow("each under its own rules")
        << QByteArray("K1ZZ W2AB-7") << L{"K1ZZ", "W2AB-7"} << QByteArray()
        << QByteArray("W2AB-8>APRS,K1ZZA:hi") << false;
    QTest::addRow("duplicates once") << QByteArray("K1ZZ k1zz K1ZZ") << L{"K1ZZ"} << QByteArray()
                                     << QByteArray("k1zz>APRS:hi") << true;
    // One bad entry refuses the whole list. K1ZZ is valid by itself, yet its arrival is not shown.
    // The entry is reported without the comma that follows it.
    QTest::addRow("one bad entry") << QByteArray("K1ZZ W2AB-77, N0CALL") << L{}
                                   << QByteArray("W2AB-77") << QByteArray("K1ZZ>APRS:hi") << false;
    // Here the bad entry is the whole text, which selects the other wording of the refusal in
    // callsignList().
    QTest::addRow("one entry, bad") << QByteArray("K1ZZ-16") << L{} << QByteArray("K1ZZ-16")
                                    << QByteArray("K1ZZ>APRS:hi") << false;
    // Refused without a bad entry, as there is none to name.
    QTest::addRow("only separators")
        << QByteArray(" , ") << L{} << QByteArray() << QByteArray(" , ") << false;
    QTest::addRow("16 entries") << calls(16) << calls(16).split(' ') << QByteArray()
                                << QByteArray("K15ZZ>APRS:hi") << true;
    // The arrival carries a callsign from the list, so only the refusal of the seventeenth entry
    // can keep it from being shown.
    QTest::addRow("17 entries") << calls(17) << L{} << QByteArray() << QByteArray("K15ZZ>APRS:hi")
                                << false;
    // Seventeen words but sixteen callsigns: k3zz repeats K3ZZ in lower case, and the limit counts
    // what is left once duplicates are dropped.
    QTest::addRow("17 with a duplicate") << calls(16) + " k3zz" << calls(16).split(' ')
                                         << QByteArray() << QByteArray("K3ZZ>APRS:hi") << true;
}

void TstWatchMatch::callsignList() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, parsed);
    QFETCH(QByteArray, bad);
    QFETCH(QByteArray, arrival);
    QFETCH(bool, shown);
    // Starts with a value no row expects, so a ParseCallsignList that leaves it alone on success
    // fails the comparison with the empty "bad" column.
    QByteArray gotBad = "unset";
    const auto got = monitor::ParseCallsignList(text, &gotBad);
    // A refusal gives no list at all. value_or turns that into the empty list by which a row says
    // "refused".
    QCOMPARE(got.value_or(QByteArrayList{}), parsed);
    QCOMPARE(gotBad, bad);
    WatchFilter f = filterFor(WatchMatch::Callsign);
    const QString refusal = f.prepareWatch(text);
    QCOMPARE(refusal.isEmpty(), !parsed.isEmpty());
    // A bad entry among others is quoted in the message, as in 'W2AB-77' is no..., while a text
    // that is one bad entry gets the general "takes a" sentence. Rows with an empty "bad" check
    // only that there is a refusal.
    if (!bad.isEmpty())
        QVERIFY2(refusal.startsWith(bad == text ? QStringLiteral("--match callsign takes a")
                                                : "'" + QString::fromLatin1(bad) + "' is no"),
                 qPrintable(refusal));
    // FilterArrival is given the text as typed, not the parsed list, so it has to come to the same
    // verdict about a refused list by itself.
    QCOMPARE(f.FilterArrival(arrival, text, "false") != nullptr, shown);
}

void TstWatchMatch::callsignSetMatchesEachCallsign() {
    // The one-pass scan of a list against each callsign's own scan, on
    // texts dense in near misses, around the scan's 16-byte blocks; short
    // callsigns and ones sharing a bucket (the 1st and 9th) among them.
    static const char kBytes[] = {'K', 'k', '1', 'Z', 'z', 'W', '2', 'A', 'b',  '-',
                                  '*', ' ', '0', '7', ',', '>', 'Q', 'q', '\0', char(0xCB)};
    // Some entries lie inside others, such as Q in QQ or K1ZZ beside K1ZZ-7, so one place in the
    // text can concern several callsigns at once. The last list is as long as a list may be.
    const QByteArrayList lists[] = {
        {"K1ZZ", "W2AB-7"},
        {"Z", "ZK", "K1ZZ-15", "QQ", "Q"},
        {"K1ZZ", "W2AB", "Q1", "A", "B", "K7", "KZ1Z5ZK1Z", "W2AB-0", "K1ZZ-7", "ZZ"},
        calls(16).split(' ')};
    // The fixed seed makes the same texts on every run, so a failing round can be repeated.
    QRandomGenerator rng(29);
    for (int round = 0; round < 20000; ++round) {
        const QByteArrayList& list = lists[round % std::size(lists)];
        // Lengths run from 0 to 39 bytes, and up to 89 in every eighth round. The bytes are
        // uninitialized only until the loop below fills them.
        QByteArray text(rng.bounded(round % 8 ? 40 : 90), Qt::Uninitialized);
        for (char& c : text)
            c = kBytes[rng.bounded(int(sizeof kBytes))];
        // Random bytes seldom spell a callsign, so every third round plants one, as listed in odd
        // rounds and in lower case in even ones. The + 1 allows a place at the very end of the
        // text.
        if (round % 3 == 0) {
            const QByteArray& call = list[rng.bounded(int(list.size()))];
            text.insert(rng.bounded(int(text.size()) + 1), round % 2 ? call : call.toLower());
        }
        // The single scans all add to one list, callsign by callsign, while the set makes its own
        // list in one go. The two can differ in order and overlap, so only their merged ranges are
        // compared.
        const monitor::CallsignSet set(list);
        QList<ByteRange> each, together;
        for (const QByteArray& call : list)
            monitor::findCallsigns(text, call, each);
        set.findAll(text, together);
        const bool any = std::any_of(list.cbegin(), list.cend(), [&](const QByteArray& c) {
            return monitor::containsCallsign(text, c);
        });
        // The failing text is percent-encoded because it may hold NUL and 0xCB, which would garble
        // the message or cut it short.
        QVERIFY2(set.containsAny(text) == any &&
                     monitor::mergedRanges(together) == monitor::mergedRanges(each),
                 (list.join(' ') + " in " + text.toPercentEncoding()).constData());
    }
}

void TstWatchMatch::pattern_data() {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("arrival");
    QTest::addColumn<bool>("shown");
    QTest::addRow("case matters") << QByteArray("k1zz") << QByteArray("K1ZZ>APRS") << false;
    QTest::addRow("(?i)") << QByteArray("(?i)k1zz") << QByteArray("K1ZZ>APRS") << true;
    QTest::addRow("bulletin group")
        << QByteArray(":BLN[0-9]") << QByteArray("K1ZZ>APRS::BLN3     :net at 8") << true;
    // The line starts that ^ accepts follow CR LF, a lone LF or a lone CR, without the pattern
    // asking for multi-line matching.
    QTest::addRow("^ after CR LF")
        << QByteArray("^K1ZZ") << QByteArray("W2AB>APRS:x\r\nK1ZZ>APRS") << true;
    QTest::addRow("^ after a lone LF") << QByteArray("^K1ZZ") << QByteArray("x\nK1ZZ") << true;
    QTest::addRow("^ after a lone CR") << QByteArray("^K1ZZ") << QByteArray("x\rK1ZZ") << true;
    QTest::addRow("^ not inside a line") << QByteArray("^K1ZZ") << QByteArray("xK1ZZ") << false;
    QTest::addRow("$ before CR") << QByteArray("APRS$") << QByteArray("K1ZZ>APRS\rmore") << true;
    QTest::addRow("$ before LF") << QByteArray("APRS$") << QByteArray("K1ZZ>APRS\nmore") << true;
    QTest::addRow("$ not inside a line") << QByteArray("APRS$") << QByteArray("APRSx") << false;
    QTest::addRow("\\A only at the start")
        << QByteArray("\\AK1ZZ") << QByteArray("a\nK1ZZ") << false;
    // Turning the multi-line flag off inside the pattern brings back the plain meaning of ^, the
    // start of the arrival alone.
    QTest::addRow("(?-m) one line") << QByteArray("(?-m)^K1ZZ") << QByteArray("a\nK1ZZ") << false;
    QTest::addRow(". stops at line ends") << QByteArray("A.B") << QByteArray("A\nB") << false;
    // The escape stands for the single byte 0xE9 and the dot takes 0xFF, though the two are not
    // valid UTF-8.
    QTest::addRow("bytes, not UTF-8") << QByteArray("t\\xE9.") << QByteArray("t\xE9\xFF") << true;
    // The search sees the NUL that the shown text will lack. The length 4 is needed because a bare
    // literal would end at the NUL.
    QTest::addRow("before NULs go") << QByteArray("AB\\x00C") << QByteArray("AB\0C", 4) << true;
    // The reverse of the row above: the shown text would read ABC, but the search runs on the
    // bytes as they arrived.
    QTest::addRow("NUL defeats a plain text")
        << QByteArray("ABC") << QByteArray("AB\0C", 4) << false;
}

void TstWatchMatch::pattern() {
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, arrival);
    QFETCH(bool, shown);
    monitor::WatchPattern p;
    // An empty string from compile() means the pattern was taken.
    QCOMPARE(p.compile(pattern), QString());
    QCOMPARE(p.find(arrival) == monitor::MatchResult::Hit, shown);
    WatchFilter f = filterFor(WatchMatch::Pattern);
    // No prepareWatch comes first, so FilterArrival must compile the pattern it is handed.
    QCOMPARE(f.FilterArrival(arrival, pattern, "false") != nullptr, shown);
}

void TstWatchMatch::badPattern_data() {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QString>("refusal");
    // Offsets count from 0 at the start of the pattern. An unclosed group is noticed only at the
    // end, after the 3 bytes of "(ab", while a stray quantifier is reported where it stands.
    QTest::addRow("open group") << QByteArray("(ab")
                                << "--match pattern: missing closing parenthesis at offset 3";
    QTest::addRow("open class")
        << QByteArray("K1[ZZ")
        << "--match pattern: missing terminating ] for character class at offset 5";
    QTest::addRow("nothing to repeat")
        << QByteArray("*K1ZZ")
        << "--match pattern: quantifier does not follow a repeatable item at offset 0";
    QTest::addRow("backslash at end")
        << QByteArray("K1ZZ\\") << "--match pattern: \\ at end of pattern at offset 5";
    QTest::addRow("no UTF") << QByteArray("(*UTF)K1ZZ")
                            << "--match pattern: using UTF is disabled by the application at "
                               "offset 6";
}

void TstWatchMatch::badPattern() {
    QFETCH(QByteArray, pattern);
    QFETCH(QString, refusal);
    WatchFilter f = filterFor(WatchMatch::Pattern);
    QCOMPARE(f.prepareWatch(pattern), refusal);
    // The arrival contains the pattern's own text, so falling back to a plain search would show
    // it. The empty LastChar below tells that the refused arrival left no trace in the state.
    QVERIFY(!f.FilterArrival(pattern + " K1ZZ ab", pattern, "false"));
    QVERIFY(f.state().LastChar.isEmpty());
}

void TstWatchMatch::matchLimit() {
    // Nested repeats that never match a megabyte of 'a': the limit ends
    // the search and the arrival counts as no match, told once per watch.
    const QByteArray arrival = QByteArray(1 << 20, 'a') + "\r";
    const QByteArray pattern = "(a+)+b";
    monitor::WatchPattern p;
    QCOMPARE(p.compile(pattern), QString());
    QCOMPARE(p.find(arrival), monitor::MatchResult::Limit);
    WatchFilter f = filterFor(WatchMatch::Pattern);
    QCOMPARE(f.prepareWatch(pattern), QString());
    QVERIFY(!f.takeLimitNotice());
    QVERIFY(!f.FilterArrival(arrival, pattern, "false"));
    QVERIFY(f.takeLimitNotice());
    // Taking the notice cleared it, and a second overrun under the same watch does not raise it
    // again.
    QVERIFY(!f.FilterArrival(arrival, pattern, "false"));
    QVERIFY(!f.takeLimitNotice());
    // Reaching the limit does not disable the watch: the next arrival that matches is shown, its
    // lone CR written as CR LF.
    QCOMPARE(render(f.FilterArrival("aab\r", pattern, "false")), QByteArray("aab\r\n"));
    QVERIFY(f.state().SkipNextLf);
    // A new watch is told anew; an ordinary pattern finds its way through.
    QCOMPARE(f.prepareWatch(pattern), QString());
    QVERIFY(!f.FilterArrival(arrival, pattern, "false"));
    QVERIFY(f.takeLimitNotice());
    // The changed watch text takes effect without prepareWatch. It matches the last five a's,
    // since $ also holds before the closing CR.
    QVERIFY(f.FilterArrival(arrival, "a{5}$", "false"));
}

void TstWatchMatch::highlights_data() {
    QTest::addColumn<int>("match");
    QTest::addColumn<QByteArray>("watch");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("arrival");
    QTest::addColumn<QByteArray>("marked");
    // The mode travels through the rows as an int, and highlights() casts it back.
    const int exact = int(WatchMatch::Exact), call = int(WatchMatch::Callsign),
              pat = int(WatchMatch::Pattern);
    // The hits at 1 and 3 touch and come out as one place of four bytes. The one at 7 stays apart.
    QTest::addRow("exact, each one") << exact << QByteArray("AB") << "false"
                                     << QByteArray("xABABy AB") << QByteArray("x[ABAB]y [AB]");
    // Places count in the shown text. The dropped NUL moves AB back by one and the CR added before
    // the LF moves it on by one, so it starts at 3 in both.
    QTest::addRow("exact, after a NUL and an LF")
        << exact << QByteArray("AB") << "false" << QByteArray("\0x\nAB", 5)
        << QByteArray("x\r\n[AB]");
    // With TRUE the first byte is the port character, which an exact watch can match but which is
    // not shown. Only the K of the match is left to mark.
    QTest::addRow("exact, on the port character")
        << exact << QByteArray("1K") << "TRUE" << QByteArray("1K1ZZ") << QByteArray("[K]1ZZ");
    // The place takes in the SSID, though the watch has none, but not the asterisk after a
    // callsign.
    QTest::addRow("callsign with its SSID")
        << call << QByteArray("K1ZZ") << "false" << QByteArray("K1ZZ-7>APRS,K1ZZ*:k1zz")
        << QByteArray("[K1ZZ-7]>APRS,[K1ZZ]*:[k1zz]");
    QTest::addRow("callsign list")
        << call << QByteArray("K1ZZ, W2AB") << "TRUE" << QByteArray("1W2AB>APRS,K1ZZ:hi")
        << QByteArray("[W2AB]>APRS,[K1ZZ]:hi");
    // The match is three bytes in the arrival and four in the shown text, as the LF inside it
    // becomes CR LF.
    QTest::addRow("pattern over a line end")
        << pat << QByteArray("Z\\nK") << "false" << QByteArray("K1ZZ\nK1ZZ\r")
        << QByteArray("K1Z[Z\r\nK]1ZZ\r\n");
    QTest::addRow("pattern on NULs") << pat << QByteArray("a\\x00+b") << "false"
                                     << QByteArray("xa\0\0by", 6) << QByteArray("x[ab]y");
    // x* also matches nothing at a, b and c. Such empty matches can show an arrival but leave no
    // place.
    QTest::addRow("pattern, empty matches not drawn")
        << pat << QByteArray("x*") << "false" << QByteArray("abxxc") << QByteArray("ab[xx]c");
}

void TstWatchMatch::highlights() {
    QFETCH(int, match);
    QFETCH(QByteArray, watch);
    QFETCH(QString, mode);
    QFETCH(QByteArray, arrival);
    QFETCH(QByteArray, marked);
    WatchFilter f = filterFor(WatchMatch(match), true);
    const auto out = f.FilterArrival(arrival, watch, mode);
    // The column variable hides the helper of the same name, hence the leading colons.
    QCOMPARE(::marked(out, f.highlights()), marked);
}

void TstWatchMatch::highlightsOfATail() {
    // The window's tail of a long output: the places move with it, and a
    // match cut by its start keeps the part that is left.
    WatchFilter f = filterFor(WatchMatch::Exact, true);
    const QByteArray arrival = "ABCD" + QByteArray(20000, '.') + "ABCD\n";
    const auto out = f.FilterArrival(arrival, "ABCD", "false", 8000);
    QVERIFY(out && out->size() >= 8000 && out->size() < arrival.size());
    // The first ABCD lies before the tail and leaves no place. The last one is followed by CR LF,
    // so it starts 4 + 2 bytes before the end.
    QCOMPARE(f.highlights(), (QList<ByteRange>{{out->size() - 6, 4}}));
    WatchFilter g = filterFor(WatchMatch::Pattern, true);
    const QByteArray line = QByteArray(20000, 'x') + "y";
    const auto cut = g.FilterArrival(line, "x+", "false", 8000);
    QVERIFY(cut);
    // The run of x's began long before the tail, so its place is moved up to 0 and ends just
    // before the y.
    QCOMPARE(g.highlights(), (QList<ByteRange>{{0, cut->size() - 1}}));
}

void TstWatchMatch::highlightsOnlyWhereAViewKeeps() {
    // Four megabytes with a match every other byte, shown in full (a log
    // takes it all): only the places a view can keep are listed.
    for (const WatchMatch match : {WatchMatch::Exact, WatchMatch::Pattern}) {
        WatchFilter f = filterFor(match, true);
        QByteArray arrival;
        // Each turn adds two bytes, 4 MiB in all. Every third piece ends in LF, which grows by a
        // CR when shown, so the output must be longer than the arrival.
        for (int i = 0; i < (1 << 21); ++i)
            arrival += i % 3 ? "ab" : "a\n";
        const auto out = f.FilterArrival(arrival, "a", "false");
        QVERIFY(out && out->size() > arrival.size());
        const QList<ByteRange>& places = f.highlights();
        QVERIFY(!places.isEmpty());
        // The tail that a view keeps: its output is at least that long, at
        // most twice that (every line end made CR LF).
        QVERIFY(places.front().start >= out->size() - 2 * monitor::kOutputReplacingView);
        QVERIFY(places.size() <= monitor::kOutputReplacingView);
        for (const ByteRange& r : places)
            QCOMPARE(out->mid(r.start, r.length), QByteArray("a"));
        // The list may lose places at its front but not at its end: the last a of the output must
        // still be there.
        QCOMPARE(places.back().start, out->lastIndexOf('a'));
    }
}

void TstWatchMatch::noHighlightsWithoutTheOption() {
    WatchFilter f = filterFor(WatchMatch::Exact);
    // The arrival is shown, so the empty list below comes from the option being off and not from a
    // miss.
    QVERIFY(f.FilterArrival("xABy", "AB", "false"));
    QVERIFY(f.highlights().isEmpty());
}

QTEST_GUILESS_MAIN(TstWatchMatch)
#include "tst_watchmatch.moc"
