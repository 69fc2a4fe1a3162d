// The settings file's reader and writer, without a window.
#include "monitor/core/settingsreader.h"
#include "monitor/core/settingswriter.h"

#include <QTest>

using monitor::SettingsTarget;

namespace {

// Records every change a settings file makes, in order.
class Recorder final : public SettingsTarget {
public:
    // Comparing the whole list at once catches a missing call, an extra one and two in the wrong
    // order.
    QStringList log;
    // arg() prints a whole double without a decimal point, so 100.0 is logged as "top 100" and
    // 12.5 as "top 12.5".
    void setTop(double v) override { log << QStringLiteral("top %1").arg(v); }
    void setLeft(double v) override { log << QStringLiteral("left %1").arg(v); }
    void setHeight(double v) override { log << QStringLiteral("height %1").arg(v); }
    void setWidth(double v) override { log << QStringLiteral("width %1").arg(v); }
    void setText4Visible(bool v) override {
        log << (v ? QStringLiteral("text4 shown") : QStringLiteral("text4 hidden"));
    }
    // The text is logged, not the number, so that "17.0" and "08" can be told from "17" and "8".
    void setFontSizeSetting(const font::FontSizeSetting& s) override {
        log << QStringLiteral("setting '%1'").arg(s.text());
    }
    // Logged apart from the setting, since a setting can be kept without a size being applied, as
    // FONT_SIZE=10 shows.
    void setFontSize(float v) override { log << QStringLiteral("size %1").arg(v); }
};

} // namespace

// Qt Test runs each test slot once for every row of the _data slot with the same name, so a new
// case needs only a new row. Recorder takes the window's place as the target of the reader.
class TstSettingsCore : public QObject {
    Q_OBJECT
private slots:
    void splitLines_data();
    void splitLines();
    void read_data();
    void read();
    void write_data();
    void write();
    void writeThenRead();
};

// A CR ends a line and takes one LF directly after it along. An LF anywhere else is ordinary
// content of the line.
void TstSettingsCore::splitLines_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addRow("CR LF") << QByteArray("A\r\nB\r\n") << QList<QByteArray>{"A", "B"};
    QTest::addRow("lone CR") << QByteArray("A\rB\r") << QList<QByteArray>{"A", "B"};
    // The last line counts with or without an end, and an end after it adds no empty line.
    QTest::addRow("no end on last line") << QByteArray("A\r\nB") << QList<QByteArray>{"A", "B"};
    QTest::addRow("lone LF stays in the line")
        << QByteArray("A\nB\r\n") << QList<QByteArray>{"A\nB"};
    QTest::addRow("LF CR is a LF then a line end")
        << QByteArray("A\n\rB") << QList<QByteArray>{"A\n", "B"};
    // CR LF ends the first empty line, each of the two lone CRs ends another, and X is left as the
    // fourth line.
    QTest::addRow("empty lines") << QByteArray("\r\n\r\rX") << QList<QByteArray>{"", "", "", "X"};
    // No data gives no lines at all, not one empty line.
    QTest::addRow("empty file") << QByteArray() << QList<QByteArray>{};
}

void TstSettingsCore::splitLines() {
    QFETCH(QByteArray, data);
    QFETCH(QList<QByteArray>, lines);
    QCOMPARE(monitor::splitSettingsLines(data), lines);
}

// The log holds what was applied up to the point where reading stopped. A false result does not
// undo the calls already made.
void TstSettingsCore::read_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("log");

    // WORD_WRAP=FALSE is what shows Text4, and one FONT_SIZE line makes two calls: first the
    // setting's text, then the size.
    QTest::addRow("six lines in written order")
        << QByteArray("TOP=100\r\nLEFT=-45\r\nHEIGHT=3000\r\nWIDTH=6000\r\nWORD_WRAP=FALSE\r\n"
                      "FONT_SIZE=17\r\n")
        << true << QStringList{"top 100",     "left -45",     "height 3000", "width 6000",
                               "text4 shown", "setting '17'", "size 17"};
    // A key counts only at the very start of a line, so "; TOP=5" is skipped and TOP=2 is the one
    // applied.
    QTest::addRow("any order, unknown lines skipped")
        << QByteArray("[skimbrel]\r\nWIDTH=1\r\n; TOP=5\r\nTOP=2\r\n") << true
        << QStringList{"width 1", "top 2"};
    QTest::addRow("empty file applies nothing") << QByteArray() << true << QStringList{};
    QTest::addRow("keys are case-sensitive")
        << QByteArray("top=100\r\nWord_Wrap=FALSE\r\n") << true << QStringList{};
    QTest::addRow("no blank before the equals sign")
        << QByteArray("TOP =100\r\nTOP\r\n") << true << QStringList{};
    // A key with nothing after the equals sign applies its default, whereas a key that is absent
    // applies nothing.
    QTest::addRow("empty geometry values take the defaults")
        << QByteArray("TOP=\r\nLEFT=\r\nHEIGHT=\r\nWIDTH=\r\n") << true
        << QStringList{"top 2670", "left 2010", "height 3405", "width 7455"};
    QTest::addRow("geometry with fraction and blanks")
        << QByteArray("TOP= 12.5\r\n") << true << QStringList{"top 12.5"};
    // LEFT=abc ends the reading: TOP stays applied and WIDTH is never reached.
    QTest::addRow("non-number geometry stops reading")
        << QByteArray("TOP=1\r\nLEFT=abc\r\nWIDTH=3\r\n") << false << QStringList{"top 1"};
    // The key ends at the first equals sign, which leaves "=5" as the value, and that is no
    // number.
    QTest::addRow("a further equals sign is part of the value")
        << QByteArray("HEIGHT==5\r\n") << false << QStringList{};
    QTest::addRow("exponents are not numbers")
        << QByteArray("WIDTH=1e3\r\n") << false << QStringList{};
    QTest::addRow("geometry beyond any window")
        << QByteArray("WIDTH=99999999999\r\n") << false << QStringList{};
    // Only a CR ends a line, so the value of TOP is "1", an LF and "LEFT=2". Neither key is
    // applied.
    QTest::addRow("lone LF joins two lines into one bad value")
        << QByteArray("TOP=1\nLEFT=2\r\n") << false << QStringList{};

    // The value must be exactly FALSE. Lower case, a trailing blank and an empty value all hide
    // Text4, and none of them stops the reading.
    QTest::addRow("WORD_WRAP=FALSE alone shows Text4")
        << QByteArray("WORD_WRAP=FALSE\r\nWORD_WRAP=false\r\nWORD_WRAP=FALSE \r\n"
                      "WORD_WRAP=\r\nWORD_WRAP=TRUE\r\nWORD_WRAP=FALSE\r")
        << true << QStringList{"text4 shown",  "text4 hidden", "text4 hidden",
                               "text4 hidden", "text4 hidden", "text4 shown"};

    // The empty value is replaced before it is stored, so the setting's text becomes "11" as well.
    QTest::addRow("FONT_SIZE empty is 11, applied")
        << QByteArray("FONT_SIZE=\r\n") << true << QStringList{"setting '11'", "size 11"};
    // The text is kept as written while the size comes from its number: "08" stays "08" and
    // applies 8.
    QTest::addRow("FONT_SIZE compares numbers")
        << QByteArray("FONT_SIZE=17.0\r\nFONT_SIZE=08\r\n") << true
        << QStringList{"setting '17.0'", "size 17", "setting '08'", "size 8"};
    // Any number is kept as the setting, but one that matches no choice changes no size and is not
    // an error.
    QTest::addRow("FONT_SIZE other number applies nothing")
        << QByteArray("FONT_SIZE=10\r\nFONT_SIZE=-9\r\n") << true
        << QStringList{"setting '10'", "setting '-9'"};
    // What the wrapping view really showed (96 dpi) stands for the choice.
    QTest::addRow("FONT_SIZE realised size applies its choice")
        << QByteArray("FONT_SIZE=7.5\rFONT_SIZE=10.5\rFONT_SIZE=16.5\rFONT_SIZE=20.25\r") << true
        << QStringList{"setting '7.5'",  "size 8",  "setting '10.5'",  "size 11",
                       "setting '16.5'", "size 17", "setting '20.25'", "size 20"};
    // Each line acts as it is read. Earlier ones are not dropped in favour of the last.
    QTest::addRow("FONT_SIZE repeated applies each")
        << QByteArray("FONT_SIZE=8\r\nFONT_SIZE=20\r\n") << true
        << QStringList{"setting '8'", "size 8", "setting '20'", "size 20"};
    // The setting is stored before its text is found not to be a number, so the target still
    // receives "abc", though TOP is never reached.
    QTest::addRow("FONT_SIZE not a number keeps its text, then stops")
        << QByteArray("FONT_SIZE=abc\r\nTOP=1\r\n") << false << QStringList{"setting 'abc'"};
    QTest::addRow("every applied size")
        << QByteArray("FONT_SIZE=9\rFONT_SIZE=11\rFONT_SIZE=12\rFONT_SIZE=17\rFONT_SIZE=20") << true
        << QStringList{"setting '9'",  "size 9",  "setting '11'", "size 11",
                       "setting '12'", "size 12", "setting '17'", "size 17",
                       "setting '20'", "size 20"};
}

void TstSettingsCore::read() {
    QFETCH(QByteArray, data);
    QFETCH(bool, ok);
    QFETCH(QStringList, log);
    Recorder r;
    // A failed QCOMPARE leaves the function, so a wrong result is reported before the log is
    // looked at.
    QCOMPARE(monitor::readSettings(data, r), ok);
    QCOMPARE(r.log, log);
}

void TstSettingsCore::write_data() {
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("left");
    QTest::addColumn<bool>("text4Visible");
    QTest::addColumn<double>("text4Size");
    QTest::addColumn<QString>("setting"); // "-" for no value
    QTest::addColumn<QByteArray>("bytes");

    // Height and width have no columns because write() sets them the same for each row. With no
    // setting, FONT_SIZE is written with nothing after the equals sign.
    QTest::addRow("first run")
        << 2670.0 << 2010.0 << false << 0.0 << "-"
        << QByteArray("TOP=2670\r\nLEFT=2010\r\nHEIGHT=3405\r\nWIDTH=7455\r\nWORD_WRAP=TRUE\r\n"
                      "FONT_SIZE=\r\n");
    // While Text4 is hidden its own size of 9 is ignored, and "17.0" is written in the form it was
    // given.
    QTest::addRow("Text4 hidden writes the setting's text")
        << 2670.0 << 2010.0 << false << 9.0 << "17.0"
        << QByteArray("TOP=2670\r\nLEFT=2010\r\nHEIGHT=3405\r\nWIDTH=7455\r\nWORD_WRAP=TRUE\r\n"
                      "FONT_SIZE=17.0\r\n");
    // While Text4 is shown its size wins over the setting: 10.5 is written, not 11.
    QTest::addRow("Text4 shown writes the size it shows")
        << 2670.0 << 2010.0 << true << 10.5 << "11"
        << QByteArray("TOP=2670\r\nLEFT=2010\r\nHEIGHT=3405\r\nWIDTH=7455\r\nWORD_WRAP=FALSE\r\n"
                      "FONT_SIZE=10.5\r\n");
    // A whole number is written without a fraction, so 17.0 gives 17, and 1309.0909090909 is
    // shortened to 1309.090909.
    QTest::addRow("negative and fractional twips")
        << -150.0 << 1309.0909090909 << true << 17.0 << "-"
        << QByteArray("TOP=-150\r\nLEFT=1309.090909\r\nHEIGHT=3405\r\nWIDTH=7455\r\n"
                      "WORD_WRAP=FALSE\r\nFONT_SIZE=17\r\n");
}

void TstSettingsCore::write() {
    QFETCH(double, top);
    QFETCH(double, left);
    QFETCH(bool, text4Visible);
    QFETCH(double, text4Size);
    QFETCH(QString, setting);
    QFETCH(QByteArray, bytes);
    monitor::SettingsSnapshot s;
    s.top = top;
    s.left = left;
    s.height = 3405;
    s.width = 7455;
    s.text4Visible = text4Visible;
    s.text4PointSize = text4Size;
    // For "-" the snapshot's setting is left untouched, which is how it comes to have no value.
    if (setting != QLatin1String("-"))
        s.fontSizeSetting = font::FontSizeSetting::fromText(setting);
    // The bytes are compared whole, so the order of the lines and their CR LF ends are part of
    // what is checked.
    QCOMPARE(monitor::formatSettings(s), bytes);
}

void TstSettingsCore::writeThenRead() {
    // What the writer leaves, the reader brings back unchanged; the size the
    // wrapping view showed brings back the choice behind it.
    monitor::SettingsSnapshot s{-300, 45, 3405, 7455, true, 10.5, {}};
    Recorder r;
    QVERIFY(monitor::readSettings(monitor::formatSettings(s), r));
    // The snapshot was given no setting, yet "10.5" comes back: with Text4 shown the writer puts
    // its point size on the FONT_SIZE line. The reader keeps that text and applies 11, the choice
    // it stands for.
    QCOMPARE(r.log, (QStringList{"top -300", "left 45", "height 3405", "width 7455", "text4 shown",
                                 "setting '10.5'", "size 11"}));
}

// Needs no window system, since Recorder is the only target and no widget is made.
QTEST_GUILESS_MAIN(TstSettingsCore)
#include "tst_settingscore.moc"
