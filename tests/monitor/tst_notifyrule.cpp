// When a hit is told, and the text that tells it.
#include "monitor/core/notifyrule.h"
#include "platform/system/ansi.h"

#include <QTest>

using monitor::NotifyRule;

namespace {

// "S1" a new notification for the first hit, "U3" an update for the third,
// "Q" nothing.
QString code(NotifyRule::Decision d) {
    // There is no default case, so a compiler can warn when an Action is added without a code
    // here. The return after the switch serves values outside the enumeration.
    switch (d.action) {
    case NotifyRule::Action::Quiet:
        return QStringLiteral("Q");
    case NotifyRule::Action::Send:
        return QStringLiteral("S%1").arg(d.count);
    case NotifyRule::Action::Update:
        return QStringLiteral("U%1").arg(d.count);
    }
    return {};
}

} // namespace

// Tests the rule and the text functions as plain calls with times and bytes passed in, so no
// window, bus or real clock is involved.
class TstNotifyRule : public QObject {
    Q_OBJECT
private slots:
    void decisions_data();
    void decisions();
    void line_data();
    void line();
    void text_data();
    void text();
    void summary();
    void body_data();
    void body();
};

void TstNotifyRule::decisions_data() {
    // Each hit is "milliseconds" (window not active) or "milliseconds a".
    QTest::addColumn<QStringList>("hits");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("one hit") << QStringList{"0"} << QStringList{"S1"};
    // Only differences between times count. The values are too large for 32 bits, which is why
    // decisions() reads them with toLongLong().
    QTest::addRow("the clock need not start at zero")
        << QStringList{"1000000000000", "1000000029999"} << QStringList{"S1", "U2"};
    QTest::addRow("window active") << QStringList{"0 a", "100 a"} << QStringList{"Q", "Q"};
    // The last hit, at 29999 ms, is the latest that still updates; the next row shows that 30000
    // ms begins anew.
    QTest::addRow("burst within the period")
        << QStringList{"0", "1", "1000", "29999"} << QStringList{"S1", "U2", "U3", "U4"};
    QTest::addRow("a new period at 30 s") << QStringList{"0", "30000"} << QStringList{"S1", "S1"};
    // 35000 is 35 s after the first hit and so starts a period, and 50000 is 15 s into that one.
    // Counted from the last hit, 35000 would be only 15 s on and give U3.
    QTest::addRow("the period counts from its first hit, not its last")
        << QStringList{"0", "20000", "35000", "50000"} << QStringList{"S1", "U2", "S1", "U2"};
    // The hit at 10000 is U2 and not U3, since the one at 5000 was not counted.
    QTest::addRow("hits while active are neither told nor counted")
        << QStringList{"0", "5000 a", "10000"} << QStringList{"S1", "Q", "U2"};
    // The period starts at 29000, so 31000 is 2 s into it. Had the active hit at 0 started one,
    // 31000 would give S1.
    QTest::addRow("a hit while active starts no period")
        << QStringList{"0 a", "29000", "31000"} << QStringList{"Q", "S1", "U2"};
    QTest::addRow("an active spell does not stretch the period")
        << QStringList{"0", "20000 a", "31000"} << QStringList{"S1", "Q", "S1"};
    // A gap of a whole day gives one new notification, after which counting goes on from 1.
    QTest::addRow("a long gap") << QStringList{"0", "86400000", "86400001"}
                                << QStringList{"S1", "S1", "U2"};
}

void TstNotifyRule::decisions() {
    QFETCH(QStringList, hits);
    QFETCH(QStringList, expected);
    // One object for the whole row, as the start of the period and the count are carried from hit
    // to hit.
    NotifyRule rule;
    QStringList got;
    for (const QString& hit : hits) {
        const QStringList parts = hit.split(QLatin1Char(' '));
        // The decision depends on the time and on whether the window is active; a second word in
        // the row means active.
        got << code(rule.hit(parts[0].toLongLong(), parts.size() > 1));
    }
    QCOMPARE(got, expected);
}

void TstNotifyRule::line_data() {
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QString>("line");
    QTest::addRow("first of several lines")
        << QByteArray("fm Q1ABC to APRS ctl UI^ pid F0\r\n!4903.50N/07201.75W-Test\r\n")
        << QStringLiteral("fm Q1ABC to APRS ctl UI^ pid F0");
    QTest::addRow("no line end") << QByteArray("Q1ABC de Q5BBS")
                                 << QStringLiteral("Q1ABC de Q5BBS");
    // Either character alone ends a line, so CR LF is a line end followed by an empty line, and
    // empty lines are skipped.
    QTest::addRow("lone CR ends the line") << QByteArray("one\rtwo") << QStringLiteral("one");
    QTest::addRow("lone LF ends the line") << QByteArray("one\ntwo") << QStringLiteral("one");
    QTest::addRow("leading line ends skipped")
        << QByteArray("\r\n\r\nQ1ABC>APRS\r\n") << QStringLiteral("Q1ABC>APRS");
    // The explicit length of 13 keeps the bytes after the embedded zero, where a plain C string
    // would stop. The literal is split so that the c is not read as a further digit of \x01. A tab
    // is dropped like the rest, not turned into a space.
    QTest::addRow("control characters dropped") << QByteArray("a\tb\x01"
                                                              "c\x1b\x7f d\0"
                                                              "e\r\n",
                                                              13)
                                                << QStringLiteral("abc de");
    QTest::addRow("a line of control characters only is skipped")
        << QByteArray("\x01\x02\x1b\r\nreal\r\n") << QStringLiteral("real");
    QTest::addRow("Windows-1252 decoded")
        << QByteArray("\x80 \xe9\x93x\x94 \xa9\xff")
        << QString::fromUtf8("\u20ac \u00e9\u201cx\u201d \u00a9\u00ff");
    // These five byte values have no character in Windows-1252.
    QTest::addRow("undefined bytes are control characters") << QByteArray("a\x81"
                                                                          "b\x8d\x8f\x90\x9d"
                                                                          "c")
                                                            << QStringLiteral("abc");
    QTest::addRow("cut at 200 characters")
        << QByteArray(300, 'x') << QString(200, QLatin1Char('x'));
    // A line of exactly 200 characters stays whole.
    QTest::addRow("200 characters and a line end")
        << QByteArray(200, 'z') + "\r\nmore" << QString(200, QLatin1Char('z'));
    // The limit applies to what is shown: the 50 leading control bytes vanish, 199 y and the !
    // make 200, and "tail" is cut.
    QTest::addRow("dropped characters do not count")
        << QByteArray(50, '\x01') + QByteArray(199, 'y') + "\x02!\x03tail"
        << QString(199, QLatin1Char('y')) + QLatin1Char('!');
    // Escaping is not done at this stage, because it depends on whether the notification service
    // reads markup.
    QTest::addRow("markup characters stay as they are")
        << QByteArray("<b>Q1ABC</b> & co") << QStringLiteral("<b>Q1ABC</b> & co");
    QTest::addRow("empty") << QByteArray() << QString();
    QTest::addRow("line ends only") << QByteArray("\r\n\r\n") << QString();
}

void TstNotifyRule::line() {
    QFETCH(QByteArray, shown);
    QFETCH(QString, line);
    // The decoder is passed in as a function that turns one byte into one character.
    QCOMPARE(monitor::notificationLine(shown, &platform::ansiChar), line);
}

void TstNotifyRule::text_data() {
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QByteArray>("watch");
    QTest::addColumn<QString>("text");
    // The frame as it arrives, and below it the same line as it is shown, without its line end.
    const QByteArray frame = "fm Q6NOD-7 to Q4JKL ctl I10^ pid F0\r\n";
    const QString header = QStringLiteral("fm Q6NOD-7 to Q4JKL ctl I10^ pid F0");
    QTest::addRow("match on the second line")
        << frame + "Q1ABC de Q4JKL: QSL?\r\n"
        << QByteArray("Q1ABC") << header + QStringLiteral("\nQ1ABC de Q4JKL: QSL?");
    QTest::addRow("match on the first line only names it once") << frame + "text\r\n"
                                                                << QByteArray("Q6NOD") << header;
    // A match on the first line settles it; later lines are not added even if they match.
    QTest::addRow("match on the first and a later line") << frame + "Q6NOD again\r\n"
                                                         << QByteArray("Q6NOD") << header;
    // Lines between the header and the match are left out, and so are further matches.
    QTest::addRow("the first later line that holds it")
        << frame + "one\r\nQ1ABC two\r\nQ1ABC three\r\n"
        << QByteArray("Q1ABC") << header + QStringLiteral("\nQ1ABC two");
    // The first line is the first that shows something, so the search for a later line starts
    // after the frame and not after the blank lines.
    QTest::addRow("blank and control-only lines before the first line")
        << "\r\n\x01\r\n" + frame + "\r\nsay Q1ABC\r\n"
        << QByteArray("Q1ABC") << header + QStringLiteral("\nsay Q1ABC");
    // The watched text, a control character, sits on a line that shows
    // nothing; the first line comes after it.
    QTest::addRow("match before the first line")
        << QByteArray("\x01\r\nreal\r\n\x01\r\n") << QByteArray("\x01") << QStringLiteral("real");
    QTest::addRow("match on a later line of control characters only")
        << QByteArray("real\r\n\x01\x02\r\n") << QByteArray("\x02") << QStringLiteral("real");
    QTest::addRow("the later line's control characters dropped")
        << frame + "a\tQ1ABC\x1b!\r\n"
        << QByteArray("Q1ABC") << header + QStringLiteral("\naQ1ABC!");
    // The limit holds for each line by itself: 5 characters of callsign and 195 x make 200, and
    // the header does not count towards them.
    QTest::addRow("the later line cut at 200 characters")
        << frame + "Q1ABC" + QByteArray(300, 'x') << QByteArray("Q1ABC")
        << header + QStringLiteral("\nQ1ABC") + QString(195, QLatin1Char('x'));
    QTest::addRow("the later line decoded from Windows-1252")
        << frame + "\x80 Q1ABC \xe9" << QByteArray("Q1ABC")
        << header + QString::fromUtf8("\n\u20ac Q1ABC \u00e9");
    QTest::addRow("lone CR and lone LF end lines too")
        << QByteArray("one\rtwo\nQ1ABC three") << QByteArray("Q1ABC")
        << QStringLiteral("one\nQ1ABC three");
    // The search goes line by line, so a text that spans a line end is not found and the first
    // line stands alone.
    QTest::addRow("a line end inside the watched text is never on one line")
        << QByteArray("one\r\ntwo") << QByteArray("one\r\ntwo") << QStringLiteral("one");
    QTest::addRow("not found (the port character was dropped)") << frame + "text\r\n"
                                                                << QByteArray("1fm") << header;
    // The comparison is on exact bytes, with no folding of case.
    QTest::addRow("case matters") << frame + "q1abc\r\n" << QByteArray("Q1ABC") << header;
    // An empty text would be found in every line, so it has to be treated as no match.
    QTest::addRow("no watched text") << frame + "Q1ABC\r\n" << QByteArray() << header;
    // With no line to show the result is empty, even though the watched CR does occur in the
    // bytes.
    QTest::addRow("nothing to show") << QByteArray("\r\n\r\n") << QByteArray("\r") << QString();
}

void TstNotifyRule::text() {
    QFETCH(QByteArray, shown);
    QFETCH(QByteArray, watch);
    QFETCH(QString, text);
    QCOMPARE(monitor::notificationText(shown, watch, &platform::ansiChar), text);
}

void TstNotifyRule::summary() {
    QCOMPARE(monitor::notificationSummary(QStringLiteral("Q1ABC")),
             QStringLiteral("Skimbrel: 'Q1ABC' heard"));
    // The watched text is quoted as it is, without trimming; the quotation marks make the spaces
    // visible.
    QCOMPARE(monitor::notificationSummary(QStringLiteral("   ")),
             QStringLiteral("Skimbrel: '   ' heard"));
}

void TstNotifyRule::body_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("body");
    // A count of 1 adds nothing; the line with the count appears from 2 hits on.
    QTest::addRow("first hit") << QStringLiteral("fm Q1ABC") << 1 << QStringLiteral("fm Q1ABC");
    QTest::addRow("second hit") << QStringLiteral("fm Q1ABC") << 2
                                << QStringLiteral("fm Q1ABC\n(2 hits)");
    QTest::addRow("many hits") << QStringLiteral("x") << 120 << QStringLiteral("x\n(120 hits)");
}

void TstNotifyRule::body() {
    QFETCH(QString, line);
    QFETCH(int, count);
    QFETCH(QString, body);
    QCOMPARE(monitor::notificationBody(line, count), body);
}

// Runs with a QCoreApplication only, so this test needs no display.
QTEST_GUILESS_MAIN(TstNotifyRule)
#include "tst_notifyrule.moc"
