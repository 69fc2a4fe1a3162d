/*
 * Turns the program's arguments into one CommandLine value that tells the caller whether to run,
 * print a text or report an error. Nothing is printed here and the process is not ended: texts go
 * back in output or error, and main writes them. After parsing, the checks run in a fixed order,
 * namely help, version, stray arguments, match and log, and the first one that settles the outcome
 * returns at once. The plain switches are copied last, so they are filled in only for a normal
 * run.
 */
#include "monitor/core/commandline.h"

#include <QCommandLineParser>

namespace monitor {
namespace {

// The options that QGuiApplication and QApplication take for themselves.
const char* const kQtValueOptions[] = {
    "platform",      "platformpluginpath",
    "platformtheme", "plugin",
    "qmljsdebugger", "qwindowgeometry",
    "qwindowicon",   "qwindowtitle",
    "session",       "display",
    "geometry",      "style",
    "stylesheet",    "name",
    "title",
};
// These take no value, unlike the table above, and the split matters. If "style" stood here,
// "--style fusion" would leave "fusion" behind as a stray argument and the start would be refused.
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Takes its option by value and returns the changed copy, so it can wrap a temporary inside the
// addOption calls.
QCommandLineOption hidden(QCommandLineOption option) {
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

} // namespace

// Expects the program name as the first entry, as in argv. It works without a QCoreApplication,
// because it uses parse() and not process().
CommandLine parseCommandLine(const QStringList& arguments, const QString& version) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Skimbrel watches a packet-radio host's monitor text for the one string you set\n"
        "and shows only the pieces of text that contain it."));
    // Lets Qt's customary single-dash spelling through: "-style" is read as the one option
    // "style", not as the letters s, t, y, l and e. The one-letter names -h and -v still work.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Help and version are ordinary options to the parser, which takes no action on them; the
    // isSet checks further down decide what they do.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("show this help and exit"));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("show the version and exit"));
    const QCommandLineOption notify(QStringLiteral("notify"),
                                    QStringLiteral("show a desktop notification when the watched "
                                                   "text is heard while the window is not active"));
    const QCommandLineOption bell(QStringLiteral("bell"),
                                  QStringLiteral("play the desktop's new-message sound at the same "
                                                 "moments (the X bell where no sound server "
                                                 "answers)"));
    const QCommandLineOption speak(
        QStringLiteral("speak"),
        QStringLiteral("say the watched text followed by \"heard\" at the same moments, "
                       "a callsign spelled out (speech-dispatcher)"));
    // The value name HOW is what makes this option take a value, so a bare "--match" at the end of
    // the line is already a parse error.
    const QCommandLineOption match(
        QStringLiteral("match"),
        QStringLiteral("how the watched text is matched: exact (the default: anywhere, "
                       "byte for byte), callsign (up to 16 callsigns or node aliases separated "
                       "by spaces or commas, each as a whole callsign, any case, with any SSID "
                       "unless it names one) or pattern (a Perl-compatible regular expression "
                       "over the text's bytes, case-sensitive unless it says (?i), ^ and $ at "
                       "every line end)"),
        QStringLiteral("HOW"));
    const QCommandLineOption highlight(
        QStringLiteral("highlight"),
        QStringLiteral("draw each match in the shown text in reverse video"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("append every shown arrival to this file, "
                                                "after a line with the time; a relative name "
                                                "is taken in the station's text/ folder"),
                                 QStringLiteral("FILE"));
    parser.addOptions({help, versionOption, notify, bell, speak, match, highlight, log});
    // Registered only so that the parser accepts them and skips their values. Nothing here reads
    // them; QApplication gets the same argv later.
    for (const char* name : kQtValueOptions)
        parser.addOption(hidden(
            QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value"))));
    for (const char* name : kQtFlagOptions)
        parser.addOption(hidden(QCommandLineOption(QString::fromLatin1(name), QString())));

    CommandLine result;
    // parse() takes the first entry for the program name and skips it. An empty list gets a name
    // put in, and so counts as a start without options.
    const QStringList args =
        arguments.isEmpty() ? QStringList{QStringLiteral("skimbrel")} : arguments;
    // Unknown options and missing values end here, ahead of the help check, so "--help --bogus"
    // gives an error and not the help. simplified() folds line breaks and runs of spaces so that
    // the message stays on one line.
    if (!parser.parse(args)) {
        result.action = CommandLine::Action::Error;
        result.error = parser.errorText().simplified();
        return result;
    }
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Help;
        // Qt names the program after the running executable, or not at all
        // before QCoreApplication exists; the usage line names it the same
        // way however it was started.
        const QString text = parser.helpText();
        // Drops Qt's own first line and keeps the rest from its line break on, so the new usage
        // line needs no break of its own.
        result.output =
            QStringLiteral("Usage: skimbrel [options]") + text.mid(text.indexOf('\n')) +
            QStringLiteral("\nExamples:\n"
                           "  skimbrel --match callsign\n"
                           "      Set K1ZZ shows K1ZZ, K1ZZ-7, k1zz and K1ZZ-3* but not K1ZZA or "
                           "AK1ZZ;\n"
                           "      Set K1ZZ-7 shows only K1ZZ-7 and K1ZZ-7*.\n"
                           "      Set K1ZZ W2AB-7, N0CALL shows the arrivals that name any of "
                           "the three.\n"
                           "  skimbrel --match pattern\n"
                           "      Set :BLN[0-9] shows every bulletin of groups 0 to 9;\n"
                           "      Set (?i)^k1zz-[0-9]+> shows what K1ZZ's SSIDs send.\n"
                           "  skimbrel --match callsign --highlight\n"
                           "      draws each callsign watched for in reverse video where it "
                           "stands in the frame.\n"
                           "  skimbrel --log heard.txt\n"
                           "      appends every shown arrival, with the time it came, to "
                           "text/heard.txt.\n");
        return result;
    }
    if (parser.isSet(versionOption)) {
        result.action = CommandLine::Action::Version;
        result.output = QStringLiteral("skimbrel %1\n").arg(version);
        return result;
    }
    // Words that belong to no option are refused, not ignored; the message names only the first.
    if (!parser.positionalArguments().isEmpty()) {
        result.action = CommandLine::Action::Error;
        result.error = QStringLiteral("Unexpected argument '%1'.")
                           .arg(parser.positionalArguments().constFirst())
                           .simplified();
        return result;
    }
    // Without --match, or with "exact", the field keeps its default. The comparison is
    // case-sensitive, so "Callsign" is an error, and so is an empty value.
    if (parser.isSet(match)) {
        const QString how = parser.value(match);
        if (how == QLatin1String("callsign")) {
            result.match = WatchMatch::Callsign;
        } else if (how == QLatin1String("pattern")) {
            result.match = WatchMatch::Pattern;
        } else if (how != QLatin1String("exact")) {
            result.action = CommandLine::Action::Error;
            result.error = QStringLiteral("Unknown match '%1': use exact, callsign or pattern.")
                               .arg(how)
                               .simplified();
            return result;
        }
    }
    if (parser.isSet(log)) {
        result.logFile = parser.value(log);
        // "--log=" parses without error but yields an empty name. The caller reads an empty
        // logFile as no log wanted, so without this check the program would run and record
        // nothing.
        if (result.logFile.isEmpty()) {
            result.action = CommandLine::Action::Error;
            result.error = QStringLiteral("--log needs a file name.");
            return result;
        }
    }
    result.notify = parser.isSet(notify);
    result.bell = parser.isSet(bell);
    result.highlight = parser.isSet(highlight);
    result.speak = parser.isSet(speak);
    return result;
}

} // namespace monitor
