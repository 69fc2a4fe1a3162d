// The command line: what each form of it asks the program to do.
#include "monitor/core/commandline.h"

#include <QTest>

using monitor::CommandLine;
using monitor::parseCommandLine;

// Feeds argument lists to parseCommandLine() and checks the CommandLine it returns: the action,
// the opt-in flags, the match, the log name, and the text for output or for an error. A method
// ending in _data declares columns and adds rows; Qt Test then runs the test of the same name once
// per row, and that test fetches its columns by name. Every call passes a program name as the
// first argument and 1.02 as the version, so the expected texts don't follow the real version
// number.
Q_DECLARE_METATYPE(CommandLine::Action)

class TstCommandLine : public QObject {
    Q_OBJECT
private slots:
    void actions_data();
    void actions();
    void helpText();
    void versionText();
    void errorsAreOneLine_data();
    void errorsAreOneLine();
    void speak();
    void matchAndLog_data();
    void matchAndLog();
};

void TstCommandLine::actions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<bool>("bell");
    using A = CommandLine::Action;
    QTest::addRow("none") << QStringList{} << A::Run << false << false;
    QTest::addRow("--notify") << QStringList{"--notify"} << A::Run << true << false;
    QTest::addRow("--bell") << QStringList{"--bell"} << A::Run << false << true;
    QTest::addRow("both") << QStringList{"--bell", "--notify"} << A::Run << true << true;
    QTest::addRow("--help") << QStringList{"--help"} << A::Help << false << false;
    QTest::addRow("-h") << QStringList{"-h"} << A::Help << false << false;
    // The action decides alone here: --notify was given too, but a result that does not run the
    // program reports its opt-ins as off.
    QTest::addRow("help wins over opt-ins")
        << QStringList{"--notify", "--help"} << A::Help << false << false;
    QTest::addRow("--version") << QStringList{"--version"} << A::Version << false << false;
    QTest::addRow("-v") << QStringList{"-v"} << A::Version << false << false;
    QTest::addRow("unknown long") << QStringList{"--bogus"} << A::Error << false << false;
    QTest::addRow("unknown short") << QStringList{"-x"} << A::Error << false << false;
    // An error beats help even when --help comes first, so the whole list has to be looked at
    // before help is chosen.
    QTest::addRow("unknown beside help")
        << QStringList{"--help", "--bogus"} << A::Error << false << false;
    QTest::addRow("a file name") << QStringList{"skimbrel.ini"} << A::Error << false << false;
    // A flag takes no value, not even an agreeable one; the row expects an error and the bell
    // still off.
    QTest::addRow("value to a flag") << QStringList{"--bell=yes"} << A::Error << false << false;
    // Qt's own options reach QApplication untouched.
    QTest::addRow("-platform offscreen")
        << QStringList{"-platform", "offscreen"} << A::Run << false << false;
    // ":1" belongs to -display and must not count as a stray argument, and the program's own
    // option behind it must still be seen.
    QTest::addRow("-display with --notify")
        << QStringList{"-display", ":1", "--notify"} << A::Run << true << false;
    QTest::addRow("-reverse") << QStringList{"-reverse"} << A::Run << false << false;
    // Passing Qt's options through does not mean ignoring their form: -platform needs a value, and
    // as the last argument it has none.
    QTest::addRow("-platform without value")
        << QStringList{"-platform"} << A::Error << false << false;
}

void TstCommandLine::actions() {
    QFETCH(QStringList, args);
    QFETCH(CommandLine::Action, action);
    QFETCH(bool, notify);
    QFETCH(bool, bell);
    // As in argv, the first entry is the program itself; the row's own arguments start at index 1.
    args.prepend(QStringLiteral("/usr/bin/skimbrel"));
    const CommandLine c = parseCommandLine(args, QStringLiteral("1.02"));
    QCOMPARE(c.action, action);
    QCOMPARE(c.notify, notify);
    QCOMPARE(c.bell, bell);
    // An error text is there exactly when the action is Error. For --bogus both sides are false,
    // for --bell both are true.
    QCOMPARE(c.error.isEmpty(), action != CommandLine::Action::Error);
}

// Looks for fragments, so other wording in the help may change freely. Two fragments hold a line
// break and the indent after it, so wrapping those descriptions elsewhere fails the test.
void TstCommandLine::helpText() {
    const CommandLine c = parseCommandLine(
        {QStringLiteral("./build/src/skimbrel"), QStringLiteral("--help")}, QStringLiteral("1.02"));
    // The program was started as ./build/src/skimbrel, yet the usage line must show the bare name.
    QVERIFY(c.output.startsWith(QStringLiteral("Usage: skimbrel [options]\n")));
    for (const char* text :
         {"--help", "--version", "--notify", "--bell", "--speak", "--match <HOW>", "--log <FILE>",
          "skimbrel --match callsign", "skimbrel --log heard.txt",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line, written in two
          "show a desktop notification when the watched text is heard\n"
          "                 while the window is not active",
          "play the desktop's new-message sound at the same moments (the\n"
          "                 X bell where no sound server answers)",
          "say the watched text followed by \"heard\" at the same moments"})
        QVERIFY2(c.output.contains(QLatin1String(text)), text);
    // Qt's options stay out of the help.
    QVERIFY(!c.output.contains(QStringLiteral("platform")));
    QVERIFY(c.output.endsWith('\n'));
}

// Covers the default, which is off, then --speak beside --bell: both are set and notify stays off,
// so no opt-in switches on another.
void TstCommandLine::speak() {
    const QString program = QStringLiteral("/usr/bin/skimbrel");
    QVERIFY(!parseCommandLine({program}, QStringLiteral("1.02")).speak);
    const CommandLine c = parseCommandLine(
        {program, QStringLiteral("--speak"), QStringLiteral("--bell")}, QStringLiteral("1.02"));
    QCOMPARE(c.action, CommandLine::Action::Run);
    QVERIFY(c.speak);
    QVERIFY(c.bell);
    QVERIFY(!c.notify);
    QCOMPARE(
        parseCommandLine({program, QStringLiteral("--speak=yes")}, QStringLiteral("1.02")).action,
        CommandLine::Action::Error);
}

void TstCommandLine::versionText() {
    const CommandLine c = parseCommandLine(
        {QStringLiteral("skimbrel"), QStringLiteral("--version")}, QStringLiteral("1.02"));
    // Compares the whole output, so nothing may follow the name and version but one line end.
    QCOMPARE(c.output, QStringLiteral("skimbrel 1.02\n"));
}

void TstCommandLine::errorsAreOneLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::addRow("unknown option") << QStringList{"--bogus"} << "Unknown option 'bogus'.";
    QTest::addRow("stray argument") << QStringList{"watch"} << "Unexpected argument 'watch'.";
    // The line break inside the argument comes out as a space, which keeps the message on one line
    // whatever was typed.
    QTest::addRow("line break in it") << QStringList{"a\nb"} << "Unexpected argument 'a b'.";
    // Names of a match are case sensitive: "callsign" is accepted in matchAndLog_data(),
    // "Callsign" is not.
    QTest::addRow("unknown match") << QStringList{"--match", "Callsign"}
                                   << "Unknown match 'Callsign': use exact, callsign or pattern.";
    QTest::addRow("match without value")
        << QStringList{"--match"} << "Missing value after '--match'.";
    // "--log=" does have a value, an empty one, so it gets a message of its own and not the one
    // for a missing value.
    QTest::addRow("empty log name") << QStringList{"--log="} << "--log needs a file name.";
}

void TstCommandLine::errorsAreOneLine() {
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    args.prepend(QStringLiteral("skimbrel"));
    const CommandLine c = parseCommandLine(args, QStringLiteral("1.02"));
    QCOMPARE(c.action, CommandLine::Action::Error);
    QCOMPARE(c.error, error);
}

// Has to stand before the first addColumn() or QFETCH with this type, since those use the
// declaration.
Q_DECLARE_METATYPE(monitor::WatchMatch)

void TstCommandLine::matchAndLog_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<monitor::WatchMatch>("match");
    QTest::addColumn<QString>("log");
    using M = monitor::WatchMatch;
    // Without options the match is exact and there is no log name.
    QTest::addRow("none") << QStringList{} << M::Exact << QString();
    QTest::addRow("exact") << QStringList{"--match", "exact"} << M::Exact << QString();
    QTest::addRow("callsign") << QStringList{"--match", "callsign"} << M::Callsign << QString();
    QTest::addRow("callsign with =") << QStringList{"--match=callsign"} << M::Callsign << QString();
    QTest::addRow("last one wins")
        << QStringList{"--match", "callsign", "--match", "exact"} << M::Exact << QString();
    QTest::addRow("log") << QStringList{"--log", "heard.txt"} << M::Exact << "heard.txt";
    // Everything after the equals sign is the name, the space included.
    QTest::addRow("absolute log") << QStringList{"--log=/tmp/a b.txt"} << M::Exact
                                  << "/tmp/a b.txt";
    QTest::addRow("both, with the opt-ins")
        << QStringList{"--notify", "--log", "x", "--match", "callsign", "--bell"} << M::Callsign
        << "x";
}

// Null and empty QStrings compare equal, so rows without --log accept either as "no log".
void TstCommandLine::matchAndLog() {
    QFETCH(QStringList, args);
    QFETCH(monitor::WatchMatch, match);
    QFETCH(QString, log);
    args.prepend(QStringLiteral("skimbrel"));
    const CommandLine c = parseCommandLine(args, QStringLiteral("1.02"));
    QCOMPARE(c.action, CommandLine::Action::Run);
    QCOMPARE(c.match, match);
    QCOMPARE(c.logFile, log);
}

// Needs no display: only a QCoreApplication is made, and the -platform and -display rows are plain
// text for the parser.
QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_commandline.moc"
