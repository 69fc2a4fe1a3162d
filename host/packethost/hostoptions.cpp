#include "packethost/hostoptions.h"

#include "agw/agwsource.h"
#include "aprsis/aprsissource.h"
#include "kiss/kissdevicesource.h"
#include "kiss/kisstcpsource.h"
#include "packethost/demosource.h"
#include "packethost/linesources.h"

#include <QCommandLineParser>
#include <QRandomGenerator>

namespace packethost {
namespace {

const double kReplayRate = 2.0;

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{QStringLiteral("version"),
                               QStringLiteral("Show the version and exit.")};
    QCommandLineOption demo{QStringLiteral("demo"),
                            QStringLiteral("Built-in demo traffic (the default): APRS beacons and "
                                           "messages, BBS and node sessions, at a human pace.")};
    QCommandLineOption replay{QStringLiteral("replay"),
                              QStringLiteral("Replay a recorded monitor log, one update per line "
                                             "(2 a second unless --rate says otherwise)."),
                              QStringLiteral("FILE")};
    QCommandLineOption stdinSource{QStringLiteral("stdin"),
                                   QStringLiteral("Each line of standard input is one update, "
                                                  "sent as soon as it is read.")};
    QCommandLineOption kiss{QStringLiteral("kiss"),
                            QStringLiteral("Monitor a KISS-over-TCP TNC, such as Dire Wolf's "
                                           "KISS port (8001 unless set otherwise); tries again "
                                           "until it listens and whenever it goes away."),
                            QStringLiteral("HOST:PORT")};
    QCommandLineOption kissDevice{QStringLiteral("kiss-device"),
                                  QStringLiteral("Monitor a serial KISS TNC on a tty or pty, at "
                                                 "the speed the line already has."),
                                  QStringLiteral("PATH")};
    QCommandLineOption agw{QStringLiteral("agw"),
                           QStringLiteral("Monitor an AGW TNC over TCP, such as Dire Wolf's AGW "
                                          "port (8000 unless set otherwise), by its raw frames; "
                                          "tries again until it listens and whenever it goes "
                                          "away."),
                           QStringLiteral("HOST:PORT")};
    QCommandLineOption agwPort{QStringLiteral("agw-port"),
                               QStringLiteral("With --agw: only the radio port N, as the TNC's "
                                              "port list numbers it (Port1 is 1)."),
                               QStringLiteral("N")};
    QCommandLineOption aprsIs{QStringLiteral("aprs-is"),
                              QStringLiteral("Monitor an APRS-IS server (port 14580 takes a "
                                             "filter), receive only; needs --login."),
                              QStringLiteral("HOST:PORT")};
    QCommandLineOption login{QStringLiteral("login"),
                             QStringLiteral("With --aprs-is: the callsign to log in with."),
                             QStringLiteral("CALL")};
    QCommandLineOption filter{QStringLiteral("filter"),
                              QStringLiteral("With --aprs-is: the server-side filter, such as "
                                             "\"r/49.1/-72.0/50 b/Q0XYZ*\"."),
                              QStringLiteral("FILTER")};
    QCommandLineOption loop{QStringLiteral("loop"),
                            QStringLiteral("With --replay: open the log again at its end.")};
    QCommandLineOption follow{QStringLiteral("follow"),
                              QStringLiteral("With --replay: at the end of the log wait for more, "
                                             "as tail -f does (a FIFO: for its next writer).")};
    QCommandLineOption record{QStringLiteral("record"),
                              QStringLiteral("Append every update, as it is sent, to FILE, in a "
                                             "form that --replay gives back exactly."),
                              QStringLiteral("FILE")};
    QCommandLineOption timeStamps{QStringLiteral("timestamps"),
                                  QStringLiteral("End each frame's header line with the time it "
                                                 "was received, [HH:MM:SS], in UTC (the "
                                                 "default) or local time."),
                                  QStringLiteral("utc|local")};
    QCommandLineOption rate{QStringLiteral("rate"),
                            QStringLiteral("Updates per second for --demo and --replay; 0 sends "
                                           "as fast as possible."),
                            QStringLiteral("N")};
    QCommandLineOption count{QStringLiteral("count"), QStringLiteral("Exit after N updates."),
                             QStringLiteral("N")};
    QCommandLineOption wait{QStringLiteral("wait-client"),
                            QStringLiteral("Hold the source back until the first client has "
                                           "linked to an item.")};
    QCommandLineOption seed{QStringLiteral("seed"),
                            QStringLiteral("Seed of the demo traffic, for a repeatable run."),
                            QStringLiteral("N")};
    QCommandLineOption service{QStringLiteral("service"),
                               QStringLiteral("Run as the session's host, as the bus or systemd "
                                              "starts it: with no source named in "
                                              "packet-host.conf or here, monitor Dire Wolf's KISS "
                                              "port on localhost:8001.")};
    QCommandLineOption replace{QStringLiteral("replace"),
                               QStringLiteral("Take the bus name from the host that runs (the "
                                              "one the bus or systemd started, say), which then "
                                              "ends; Skimbrel links to this one by itself.")};
    QCommandLineOption status{QStringLiteral("status"),
                              QStringLiteral("Ask the running host what it does (source, state "
                                             "and since when, frames passed, clients linked) and "
                                             "exit: 0 when its source is up, 3 when not, 4 when "
                                             "no host runs.")};
    const QList<const QCommandLineOption*> all{
        &help, &version, &demo,   &replay, &stdinSource, &kiss,       &kissDevice,
        &agw,  &agwPort, &aprsIs, &login,  &filter,      &loop,       &follow,
        &rate, &count,   &wait,   &seed,   &record,      &timeStamps, &service,
        &replace, &status};

    Parser() {
        parser.setApplicationDescription(QStringLiteral(
            "packet-host: a stand-in for a packet-radio terminal program. It serves the DDE\n"
            "application \"Packet\", topic \"TolvDDE\", on the session bus (bus name\n"
            "org.skimbrel.dde.Packet), with the monitor items \"txtDDE\" (each update as it\n"
            "is) and \"labMonDDE\" (the same update after one port character). It runs until\n"
            "its source ends, --count is reached, or it is stopped (Ctrl+C), and refuses to\n"
            "start while another host owns the name, unless told to --replace it. The item\n"
            "\"statusDDE\" tells the source's state: connecting, up, lost or ended."));
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        for (const QCommandLineOption* option : all)
            parser.addOption(*option);
    }
};

// --timestamps takes its value only when one of its words follows, so that
// the bare option means UTC.
QStringList withTimeStampValue(QStringList arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--"))
            break;
        if (a != QLatin1String("--timestamps") && a != QLatin1String("-timestamps"))
            continue;
        const bool valued =
            i + 1 < arguments.size() && (arguments[i + 1] == QLatin1String("utc") ||
                                         arguments[i + 1] == QLatin1String("local"));
        if (valued)
            arguments[i] += u'=' + arguments.takeAt(i + 1);
        else
            arguments[i] += QStringLiteral("=utc");
    }
    return arguments;
}

} // namespace

QString hostHelpText() {
    Parser p;
    // QCommandLineParser writes every value as required; this one may be left
    // out (withTimeStampValue), so the help writes it the usual way.
    return p.parser.helpText().replace(QStringLiteral("--timestamps <utc|local>"),
                                       QStringLiteral("--timestamps [utc|local]"));
}

bool parseHostOptions(const QStringList& arguments, HostOptions& options, QString* error) {
    Parser p;
    auto fail = [error](const QString& why) {
        *error = why;
        return false;
    };
    if (!p.parser.parse(withTimeStampValue(arguments)))
        return fail(p.parser.errorText());
    if (!p.parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument: ") +
                    p.parser.positionalArguments().first());
    options = HostOptions();
    options.help = p.parser.isSet(p.help);
    options.version = p.parser.isSet(p.version);
    const int sources = int(p.parser.isSet(p.demo)) + int(p.parser.isSet(p.replay)) +
                        int(p.parser.isSet(p.stdinSource)) + int(p.parser.isSet(p.kiss)) +
                        int(p.parser.isSet(p.kissDevice)) + int(p.parser.isSet(p.agw)) +
                        int(p.parser.isSet(p.aprsIs));
    if (sources > 1)
        return fail(QStringLiteral("choose one source: --demo, --replay FILE, --stdin, "
                                   "--kiss HOST:PORT, --kiss-device PATH, --agw HOST:PORT or "
                                   "--aprs-is HOST:PORT"));
    if (p.parser.isSet(p.replay)) {
        options.source = HostOptions::Source::Replay;
        options.replayFile = p.parser.value(p.replay);
    } else if (p.parser.isSet(p.stdinSource)) {
        options.source = HostOptions::Source::Stdin;
    } else if (p.parser.isSet(p.kiss)) {
        options.source = HostOptions::Source::Kiss;
        options.kissTnc = p.parser.value(p.kiss);
        if (!kiss::parseHostPort(options.kissTnc))
            return fail(QStringLiteral("--kiss takes HOST:PORT, such as 127.0.0.1:8001"));
    } else if (p.parser.isSet(p.kissDevice)) {
        options.source = HostOptions::Source::KissDevice;
        options.kissDevice = p.parser.value(p.kissDevice);
        if (options.kissDevice.isEmpty())
            return fail(QStringLiteral("--kiss-device takes the path of a tty or pty"));
    } else if (p.parser.isSet(p.agw)) {
        options.source = HostOptions::Source::Agw;
        options.agwTnc = p.parser.value(p.agw);
        if (!kiss::parseHostPort(options.agwTnc))
            return fail(QStringLiteral("--agw takes HOST:PORT, such as 127.0.0.1:8000"));
    } else if (p.parser.isSet(p.aprsIs)) {
        options.source = HostOptions::Source::AprsIs;
        options.aprsIsServer = p.parser.value(p.aprsIs);
        if (!kiss::parseHostPort(options.aprsIsServer))
            return fail(QStringLiteral("--aprs-is takes HOST:PORT, such as "
                                       "rotate.aprs2.net:14580"));
        if (!p.parser.isSet(p.login))
            return fail(QStringLiteral("--aprs-is needs --login CALL"));
    }
    if (p.parser.isSet(p.login) || p.parser.isSet(p.filter)) {
        if (options.source != HostOptions::Source::AprsIs)
            return fail(QStringLiteral("--login and --filter go with --aprs-is"));
        options.login = p.parser.value(p.login).toLatin1();
        if (!aprsis::isLoginCall(options.login))
            return fail(QStringLiteral("--login takes a callsign of 1 to 9 letters, digits "
                                       "and -"));
        options.filter = p.parser.value(p.filter).toLatin1();
        if (!aprsis::isFilter(options.filter))
            return fail(QStringLiteral("--filter must fit on one line"));
    }
    bool ok = true;
    if (p.parser.isSet(p.agwPort)) {
        if (options.source != HostOptions::Source::Agw)
            return fail(QStringLiteral("--agw-port goes with --agw"));
        options.agwPort = p.parser.value(p.agwPort).toInt(&ok);
        if (!ok || options.agwPort < 1 || options.agwPort > 256)
            return fail(QStringLiteral("--agw-port takes a port number from 1 to 256"));
    }
    options.loop = p.parser.isSet(p.loop);
    if (options.loop && options.source != HostOptions::Source::Replay)
        return fail(QStringLiteral("--loop goes with --replay"));
    options.follow = p.parser.isSet(p.follow);
    if (options.follow && options.source != HostOptions::Source::Replay)
        return fail(QStringLiteral("--follow goes with --replay"));
    if (options.follow && options.loop)
        return fail(QStringLiteral("choose --follow or --loop"));
    if (p.parser.isSet(p.record)) {
        options.recordFile = p.parser.value(p.record);
        if (options.recordFile.isEmpty())
            return fail(QStringLiteral("--record takes the path of a file"));
    }
    if (p.parser.isSet(p.timeStamps)) {
        const QString zone = p.parser.value(p.timeStamps);
        if (zone == QLatin1String("utc"))
            options.timeStamps = TimeStamps::Utc;
        else if (zone == QLatin1String("local"))
            options.timeStamps = TimeStamps::Local;
        else
            return fail(QStringLiteral("--timestamps takes utc or local"));
    }
    if (p.parser.isSet(p.rate)) {
        if (options.source != HostOptions::Source::Demo &&
            options.source != HostOptions::Source::Replay)
            return fail(QStringLiteral("--rate goes with --demo or --replay"));
        options.rate = p.parser.value(p.rate).toDouble(&ok);
        if (!ok || !(options.rate >= 0) || options.rate > 1e6)
            return fail(QStringLiteral("--rate takes a number of updates per second, 0 or more"));
    }
    if (p.parser.isSet(p.count)) {
        options.count = p.parser.value(p.count).toLongLong(&ok);
        if (!ok || options.count < 1)
            return fail(QStringLiteral("--count takes a whole number, 1 or more"));
    }
    if (p.parser.isSet(p.seed)) {
        options.seed = p.parser.value(p.seed).toUInt(&ok);
        if (!ok)
            return fail(QStringLiteral("--seed takes a whole number"));
    }
    options.waitForClient = p.parser.isSet(p.wait);
    options.service = p.parser.isSet(p.service);
    options.replace = p.parser.isSet(p.replace);
    options.status = p.parser.isSet(p.status);
    options.sourceGiven = sources > 0;
    return true;
}

HostOptionKind hostOptionKind(const QString& name) {
    Parser p;
    if (name == p.timeStamps.names().constLast())
        return HostOptionKind::OptionalValue;
    for (const QCommandLineOption* option : p.all) {
        if (option->names().constLast() == name)
            return option->valueName().isEmpty() ? HostOptionKind::Flag : HostOptionKind::Value;
    }
    return HostOptionKind::Unknown;
}

bool givenHostOptions(const QStringList& arguments, QStringList* given, QString* error) {
    Parser p;
    given->clear();
    if (!p.parser.parse(withTimeStampValue(arguments))) {
        *error = p.parser.errorText();
        return false;
    }
    for (const QCommandLineOption* option : p.all) {
        if (p.parser.isSet(*option))
            given->append(option->names().constLast());
    }
    return true;
}

MonitorSource* buildSource(const HostOptions& options, QObject* parent, QString* error) {
    switch (options.source) {
    case HostOptions::Source::Demo:
        return new DemoSource(options.rate,
                              options.seed ? options.seed : QRandomGenerator::global()->generate(),
                              parent);
    case HostOptions::Source::Replay:
        return ReplaySource::fromFile(options.replayFile,
                                      options.rate < 0 ? kReplayRate : options.rate,
                                      options.replayMode(), error, parent);
    case HostOptions::Source::Stdin:
        return new StdinSource(parent);
    case HostOptions::Source::Kiss:
        return new kiss::KissTcpSource(*kiss::parseHostPort(options.kissTnc), parent);
    case HostOptions::Source::KissDevice:
        return new kiss::KissDeviceSource(options.kissDevice, parent);
    case HostOptions::Source::Agw:
        return new agw::AgwSource(
            *kiss::parseHostPort(options.agwTnc),
            options.agwPort ? std::optional<int>(options.agwPort) : std::nullopt, parent);
    case HostOptions::Source::AprsIs:
        return new aprsis::AprsIsSource(*kiss::parseHostPort(options.aprsIsServer), options.login,
                                        options.filter, parent);
    }
    *error = QStringLiteral("no source");
    return nullptr;
}

} // namespace packethost
