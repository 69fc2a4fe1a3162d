/*
 * Turns a command line into HostOptions in two stages. readCommandLine() has QCommandLineParser
 * split the arguments and lists the options in the order typed; applyOptions() then works through
 * such a list and has each option's table entry read its value. With one source or none a setting
 * may stand anywhere, while with several it belongs to the source before it, so the order of the
 * list must be kept. A fault carries the indexes of the entries behind it, from which a caller can
 * find their origin. The same table supplies the parser's options and the source names in
 * sourceText().
 */
#include "packethost/hostoptions.h"

#include "packethost/optiontable.h"

#include <QCommandLineParser>
#include <QHash>

namespace packethost {
namespace {

using Role = HostOption::Role;

// Parsing and the help text both set up their parser here, so they know the same options.
void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "packet-host: a stand-in for a packet-radio terminal program. It serves the DDE\n"
        "application \"Packet\", topic \"TolvDDE\", on the session bus (bus name\n"
        "org.skimbrel.dde.Packet), with the monitor items \"txtDDE\" (each update as it\n"
        "is) and \"labMonDDE\" (the same update after one port character). It runs until\n"
        "its last source ends, --count is reached, or it is stopped (Ctrl+C), and\n"
        "refuses to start while another host owns the name, unless told to --replace it.\n"
        "The item \"statusDDE\" tells the sources' state: connecting, up, lost or ended.\n"
        "\n"
        "Sources may be given together, each source option more than once (--demo and\n"
        "--stdin once, nine sources at the most); a source's own options follow it.\n"
        "RF through Dire Wolf's KISS port plus APRS-IS with a filter:\n"
        "  packet-host --kiss localhost:8001 --aprs-is rotate.aprs2.net:14580 \\\n"
        "      --login YOURCALL --filter \"r/49.1/-72.0/50\"\n"
        "The port character on labMonDDE is then the source's place, 1 to 9; with one\n"
        "source it is the TNC's port (KISS port 0 and AGW Port1 are 1), otherwise 1."));
    // One dash then works like two: "-kiss" is the option kiss, not the letters k, i, s and s.
    // This is why withTimeStampValue() looks for "-timestamps" as well.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const HostOption& o : hostOptionTable()) {
        const QStringList names =
            o.shortName.isEmpty() ? QStringList{o.name} : QStringList{o.shortName, o.name};
        // An empty value name makes the option a flag, which the parser gives no value.
        parser.addOption(QCommandLineOption(names, o.description, o.valueName));
    }
}

// --timestamps takes its value only when one of its words follows, so that
// the bare option means UTC.
QStringList withTimeStampValue(QStringList arguments) {
    // Starts at 1 to pass over the program name, and stops at "--", after which nothing is an
    // option.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--"))
            break;
        if (a != QLatin1String("--timestamps") && a != QLatin1String("-timestamps"))
            continue;
        // "--timestamps local" becomes "--timestamps=local", while "--timestamps --demo" becomes
        // "--timestamps=utc --demo". Any other word stays where it is and is then refused as an
        // unexpected argument. A form already written with '=' does not match above and passes
        // unchanged.
        const bool valued =
            i + 1 < arguments.size() && (arguments[i + 1] == QLatin1String("utc") ||
                                         arguments[i + 1] == QLatin1String("local"));
        // takeAt() also removes the word from the list; left there, it would count as a positional
        // argument.
        if (valued)
            arguments[i] += u'=' + arguments.takeAt(i + 1);
        else
            arguments[i] += QStringLiteral("=utc");
    }
    return arguments;
}

// Returns false in every case, so that a check can record its fault and fail in one statement. The
// indexes refer to the list of given options, not to the list of sources.
bool fault(OptionFault* f, const QString& why, QList<qsizetype> given) {
    f->why = why;
    f->given = std::move(given);
    return false;
}

// Where the sources are given, in their order. --demo and --stdin come
// once at the most, and each source has its port character.
bool findSources(const QList<GivenOption>& given, QList<qsizetype>* at, OptionFault* f) {
    at->clear();
    for (qsizetype i = 0; i < given.size(); ++i) {
        const HostOption* option = given[i].option;
        if (option->role != Role::Source)
            continue;
        const bool once = option->source == SourceOptions::Source::Demo ||
                          option->source == SourceOptions::Source::Stdin;
        // Both places are reported, the earlier one and the repeat, since either could be the one
        // to remove.
        for (qsizetype before : std::as_const(*at)) {
            if (once && given[before].option == option)
                return fault(f, QStringLiteral("--%1 can be given only once").arg(option->name),
                             {before, i});
        }
        // Tested before appending, so exactly kMaxSources are accepted and the next one is the
        // fault.
        if (at->size() == kMaxSources)
            return fault(f,
                         QStringLiteral("at most %1 sources at once, one for each port "
                                        "character 1 to %1")
                             .arg(kMaxSources),
                         {i});
        at->append(i);
    }
    return true;
}

// The checks that need every option of the source read; the source's
// options are among given[from, to).
bool checkSource(const QList<GivenOption>& given, qsizetype sourceAt, qsizetype from, qsizetype to,
                 const SourceOptions& s, OptionFault* f) {
    // The login may come after its source, so its absence shows only once the whole range is read.
    // A missing option has no entry of its own, and the fault names the source instead.
    if (s.source == SourceOptions::Source::AprsIs && s.login.isEmpty())
        return fault(f, QStringLiteral("--aprs-is needs --login CALL"), {sourceAt});
    if (s.follow && s.loop) {
        // Collects each follow and loop in the range, as either can be dropped to settle the
        // conflict.
        QList<qsizetype> both;
        for (qsizetype i = from; i < to; ++i) {
            const QString& name = given[i].option->name;
            if (name == QLatin1String("follow") || name == QLatin1String("loop"))
                both << i;
        }
        return fault(f, QStringLiteral("choose --follow or --loop"), both);
    }
    return true;
}

// One source (or none: the demo): its settings go with it wherever they
// stand, as they always have.
bool applyToOne(const QList<GivenOption>& given, qsizetype sourceAt, HostOptions& options,
                OptionFault* f) {
    // A sourceAt of -1 means that no source was given, and the default source stays.
    if (sourceAt >= 0)
        options.source = given[sourceAt].option->source;
    for (qsizetype i = 0; i < given.size(); ++i) {
        const HostOption& option = *given[i].option;
        // A setting that the default source, the demo, does not take is
        // read only beside its source: a fault in it comes with the source.
        const bool setting = option.role == Role::Setting;
        const bool fitsDemo = option.goesWith & sourceBit(SourceOptions::Source::Demo);
        // Decides which entries a fault names. A setting that the demo takes is out of place only
        // because of a source that does not take it, so both are named; one that fits neither is
        // named alone.
        const QList<qsizetype> withSource =
            sourceAt >= 0 ? QList<qsizetype>{sourceAt, i} : QList<qsizetype>{i};
        if (setting && !(option.goesWith & sourceBit(options.source)))
            return fault(f, misplacedText(option), fitsDemo ? withSource : QList<qsizetype>{i});
        QString why;
        // HostOptions is itself the SourceOptions of its first source, so the same object serves
        // as both targets.
        if (!option.read(given[i].value, options, options, &why))
            return fault(f, why, setting && !fitsDemo ? withSource : QList<qsizetype>{i});
    }
    // With a single source the whole list is its range, including settings that stand before it.
    return checkSource(given, sourceAt, 0, given.size(), options, f);
}

// Several sources: each setting goes with the source before it.
bool applyToEach(const QList<GivenOption>& given, const QList<qsizetype>& sourcesAt,
                 HostOptions& options, OptionFault* f) {
    QList<SourceOptions> sources;
    // Options of the host still need a source to pass to read(); this one takes that place and is
    // dropped.
    SourceOptions unused;
    for (qsizetype i = 0; i < given.size(); ++i) {
        const HostOption& option = *given[i].option;
        // Each source opens a fresh entry with default settings, so nothing carries over from the
        // source before it.
        if (option.role == Role::Source) {
            sources.append(SourceOptions());
            sources.last().source = option.source;
        } else if (option.role == Role::Setting && sources.isEmpty()) {
            return fault(f,
                         QStringLiteral("--%1 has no source before it: with several sources, "
                                        "each source's options follow it")
                             .arg(option.name),
                         {i});
        } else if (option.role == Role::Setting &&
                   !(option.goesWith & sourceBit(sources.last().source))) {
            // sources grows in step with sourcesAt, so the latest source stands at the same
            // position in both.
            const qsizetype sourceAt = sourcesAt[sources.size() - 1];
            return fault(f,
                         misplacedText(option) + QStringLiteral(", not with the --%1 before it")
                                                     .arg(given[sourceAt].option->name),
                         {sourceAt, i});
        }
        // last() has an entry here: a source has just added its own, and a setting without one has
        // already failed.
        SourceOptions& target = option.role == Role::Host ? unused : sources.last();
        QString why;
        if (!option.read(given[i].value, options, target, &why))
            return fault(f, why, {i});
    }
    for (qsizetype n = 0; n < sources.size(); ++n) {
        // A source's range runs up to the next source or the end of the list. With five entries
        // and sources at 0 and 3, the ranges are 0 to 2 and 3 to 4.
        const qsizetype end = n + 1 < sourcesAt.size() ? sourcesAt[n + 1] : given.size();
        if (!checkSource(given, sourcesAt[n], sourcesAt[n], end, sources[n], f))
            return false;
    }
    // Assigns just the SourceOptions part, so the host's own options read in the loop stay as they
    // are. The first source moves there and the others follow in moreSources in their order; at
    // least two exist on this path.
    static_cast<SourceOptions&>(options) = sources.takeFirst();
    options.moreSources = sources;
    return true;
}

} // namespace

bool readCommandLine(const QStringList& arguments, QList<GivenOption>* given, QString* error) {
    given->clear();
    QCommandLineParser parser;
    describe(parser);
    if (!parser.parse(withTimeStampValue(arguments))) {
        *error = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: ") + parser.positionalArguments().first();
        return false;
    }
    // optionNames() has every option in its order, repeats included;
    // values() has each option's values in the same order.
    QHash<const HostOption*, qsizetype> taken;
    // Names come back as typed, short or long, but values() returns the values of an option under
    // all its names. The count is therefore kept by option: for "--kiss A --demo --kiss B" the
    // first kiss takes value 0, A, and the second value 1, B.
    for (const QString& name : parser.optionNames()) {
        const HostOption* option = findHostOption(name, true);
        const QString value =
            option->valueName.isEmpty() ? QString() : parser.values(name).value(taken[option]++);
        // The 0 stands for no line in a configuration file, which is how faultLine() tells these
        // entries from the file's.
        given->append({option, value, 0});
    }
    return true;
}

bool applyOptions(const QList<GivenOption>& given, HostOptions& options, OptionFault* f) {
    // Starts from the defaults, so nothing of an earlier call remains, even when this one fails.
    options = HostOptions();
    QList<qsizetype> sourcesAt;
    if (!findSources(given, &sourcesAt, f))
        return false;
    // Keeps a demo that was asked for apart from one that is merely the default.
    options.sourceGiven = !sourcesAt.isEmpty();
    if (sourcesAt.size() <= 1)
        return applyToOne(given, sourcesAt.value(0, -1), options, f);
    return applyToEach(given, sourcesAt, options, f);
}

// Takes the command line alone; the overload with a configuration text merges both lists before it
// calls applyOptions().
bool parseHostOptions(const QStringList& arguments, HostOptions& options, QString* error) {
    QList<GivenOption> given;
    if (!readCommandLine(arguments, &given, error))
        return false;
    OptionFault f;
    if (applyOptions(given, options, &f))
        return true;
    *error = f.why;
    return false;
}

QString sourceText(const SourceOptions& source) {
    for (const HostOption& o : hostOptionTable()) {
        if (o.role != Role::Source || o.source != source.source)
            continue;
        // The replay file and the serial device have fields of their own; other sources show their
        // peer if they have one, as in "--kiss localhost:8001", and otherwise the bare option.
        const QString value = source.source == SourceOptions::Source::Replay ? source.replayFile
                              : source.source == SourceOptions::Source::KissDevice
                                  ? source.kissDevice
                              : source.peer ? hostPortText(*source.peer)
                                            : QString();
        return value.isEmpty() ? QStringLiteral("--") + o.name
                               : QStringLiteral("--%1 %2").arg(o.name, value);
    }
    return QString();
}

QString hostHelpText() {
    QCommandLineParser parser;
    describe(parser);
    // QCommandLineParser writes every value as required; this one may be left
    // out (withTimeStampValue), so the help writes it the usual way. Its usage
    // line names the executable as started (./packet-host, a full path): name
    // the program instead.
    QString text = parser.helpText().replace(QStringLiteral("--timestamps <utc|local>"),
                                             QStringLiteral("--timestamps [utc|local]"));
    // Keeps the parser's text from its first line break on, which drops its usage line. The
    // replacement above matches the value name literally, so a change of that name in the table
    // must be made there too.
    return QStringLiteral("Usage: packet-host [options]") + text.mid(text.indexOf(u'\n'));
}

} // namespace packethost
