/*
 * Holds the table of packet-host's options: each row has a name, a help text and a function that
 * reads the value, and where needed a role and the sources it goes with. hostOptionTable() builds
 * the table once from the row helpers, and findHostOption() and misplacedText() search it. A read
 * function checks the text, stores the result in HostOptions or SourceOptions and returns true, or
 * returns false with a complaint in *error. No read function selects the source or checks that a
 * setting suits it; the rows' role, source and goesWith fields carry what is needed for that.
 */
#include "packethost/optiontable.h"

#include "aprsis/tnc2line.h"

namespace packethost {
namespace {

using Source = SourceOptions::Source;
using Role = HostOption::Role;

// Returning false lets a read function end in "check || fail(...)": the complaint is written only
// when the check fails, and the result is then false. error must not be null.
bool fail(QString* error, const QString& why) {
    *error = why;
    return false;
}

// For sources without a value. The row's source field says which one is meant, so there is nothing
// to store.
bool nothing(const QString&, HostOptions&, SourceOptions&, QString*) {
    return true;
}

// A source at HOST:PORT; the text is kept as given, and taken apart once.
bool readPeer(const QString& value, SourceOptions& s, QString* field, const QString& complaint,
              QString* error) {
    *field = value;
    // The --kiss, --agw and --aprs-is rows keep their texts in separate fields but share this one
    // peer. Reading a second of them into the same SourceOptions replaces the first one's peer.
    s.peer = parseHostPort(value);
    return s.peer || fail(error, complaint);
}

// Both ends of the range are allowed. *number is written even when the result is false, so a
// caller must not use it then.
bool readNumber(const QString& value, double low, double high, double* number) {
    bool ok = false;
    *number = value.toDouble(&ok);
    return ok && *number >= low && *number <= high;
}

// Each row names only what differs from the defaults of HostOption.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// --help, --version and the sources that need no network.
void addLocalRows(QList<HostOption>& t) {
    // The rows marked commandLineOnly are those that ask for one run's answer or action: help,
    // version, replace and status.
    t.append({.name = "help",
              .shortName = "h",
              .description = "Show this help and exit.",
              .commandLineOnly = true,
              .read = [](const QString&, HostOptions& h, SourceOptions&, QString*) {
                  // The assignment yields true, so one statement both sets the flag and reports
                  // success. The other flag rows do the same.
                  return h.help = true;
              }});
    t.append({.name = "version",
              .description = "Show the version and exit.",
              .commandLineOnly = true,
              .read = [](const QString&, HostOptions& h, SourceOptions&, QString*) {
                  return h.version = true;
              }});
    t.append({.name = "demo",
              .description = "Built-in demo traffic (the default): APRS beacons and messages, BBS "
                             "and node sessions, at a human pace.",
              .role = Role::Source,
              .source = Source::Demo,
              .read = nothing});
    t.append({.name = "replay",
              .valueName = "FILE",
              .description = "Replay a recorded monitor log, one update per line (2 a second "
                             "unless --rate says otherwise).",
              .role = Role::Source,
              .source = Source::Replay,
              .path = true,
              .read = [](const QString& v, HostOptions&, SourceOptions& s, QString*) {
                  // The path is stored without being opened, so a missing file does not show up
                  // here.
                  s.replayFile = v;
                  return true;
              }});
    t.append({.name = "stdin",
              .description = "Each line of standard input is one update, sent as soon as it is "
                             "read.",
              .role = Role::Source,
              .source = Source::Stdin,
              .read = nothing});
}

// The TNCs, with their settings.
void addTncRows(QList<HostOption>& t) {
    t.append({.name = "kiss",
              .valueName = "HOST:PORT",
              .description = "Monitor a KISS-over-TCP TNC, such as Dire Wolf's KISS port (8001 "
                             "unless set otherwise); tries again until it listens and whenever it "
                             "goes away.",
              .role = Role::Source,
              .source = Source::Kiss,
              .read = [](const QString& v, HostOptions&, SourceOptions& s, QString* e) {
                  // Only the form of the address is checked here; no connection is made.
                  return readPeer(v, s, &s.kissTnc,
                                  "--kiss takes HOST:PORT, such as 127.0.0.1:8001", e);
              }});
    t.append({.name = "kiss-device",
              .valueName = "PATH",
              .description = "Monitor a serial KISS TNC on a tty or pty, at the speed the line "
                             "already has.",
              .role = Role::Source,
              .source = Source::KissDevice,
              .path = true,
              .read = [](const QString& v, HostOptions&, SourceOptions& s, QString* e) {
                  s.kissDevice = v;
                  // The check is for an empty path only; whether it names a tty or pty is not
                  // tested here.
                  return !v.isEmpty() || fail(e, "--kiss-device takes the path of a tty or pty");
              }});
    t.append({.name = "kiss-port",
              .valueName = "N",
              .description = "With --kiss or --kiss-device: only the TNC's port N, 0 to 15 (Dire "
                             "Wolf's channel N).",
              .role = Role::Setting,
              .goesWith = sourceBit(Source::Kiss) | sourceBit(Source::KissDevice),
              .read = [](const QString& v, HostOptions&, SourceOptions& s, QString* e) {
                  bool ok = false;
                  // toInt() gives 0 for text that is not a number, and 0 is a valid port here, so
                  // ok must be tested as well as the range. "x" gives 0 with ok false and is
                  // refused; "0" is taken; "16" is refused but stays in kissPort.
                  s.kissPort = v.toInt(&ok);
                  return (ok && s.kissPort >= 0 && s.kissPort <= 15) ||
                         fail(e, "--kiss-port takes a TNC port from 0 to 15");
              }});
    t.append({.name = "agw",
              .valueName = "HOST:PORT",
              .description = "Monitor an AGW TNC over TCP, such as Dire Wolf's AGW port (8000 "
                             "unless set otherwise), by its raw frames; tries again until it "
                             "listens and whenever it goes away.",
              .role = Role::Source,
              .source = Source::Agw,
              .read = [](const QString& v, HostOptions&, SourceOptions& s, QString* e) {
                  return readPeer(v, s, &s.agwTnc, "--agw takes HOST:PORT, such as 127.0.0.1:8000",
                                  e);
              }});
    // These ports count from 1, while --kiss-port counts from 0, so the two ranges are not
    // interchangeable.
    t.append({.name = "agw-port",
              .valueName = "N",
              .description = "With --agw: only the radio port N, as the TNC's port list numbers "
                             "it (Port1 is 1).",
              .role = Role::Setting,
              .goesWith = sourceBit(Source::Agw),
              .read = [](const QString& v, HostOptions&, SourceOptions& s, QString* e) {
                  bool ok = false;
                  s.agwPort = v.toInt(&ok);
                  // The range runs to 256 and not 255 because the count starts at 1: it covers 256
                  // ports, as 0 to 255 would.
                  return (ok && s.agwPort >= 1 && s.agwPort <= 256) ||
                         fail(e, "--agw-port takes a port number from 1 to 256");
              }});
}

// APRS-IS, with its login and filter.
void addAprsIsRows(QList<HostOption>& t) {
    t.append({.name = "aprs-is",
              .valueName = "HOST:PORT",
              .description = "Monitor an APRS-IS server (port 14580 takes a filter), receive "
                             "only; needs --login.",
              .role = Role::Source,
              .source = Source::AprsIs,
              .read = [](const QString& v, HostOptions&, SourceOptions& s, QString* e) {
                  return readPeer(v, s, &s.aprsIsServer,
                                  "--aprs-is takes HOST:PORT, such as rotate.aprs2.net:14580", e);
              }});
    // The misplaced text is the same in the --login and --filter rows, so either one out of place
    // gives one complaint that names both. Change the two together.
    t.append({.name = "login",
              .valueName = "CALL",
              .description = "With --aprs-is: the callsign to log in with.",
              .role = Role::Setting,
              .goesWith = sourceBit(Source::AprsIs),
              .misplaced = "--login and --filter go with --aprs-is",
              .read = [](const QString& v, HostOptions&, SourceOptions& s, QString* e) {
                  // The check runs on the converted Latin-1 bytes, which are the ones kept, and
                  // not on the text as typed.
                  s.login = v.toLatin1();
                  return aprsis::isLoginCall(s.login) ||
                         fail(e, "--login takes a callsign of 1 to 9 letters, digits and -");
              }});
    t.append({.name = "filter",
              .valueName = "FILTER",
              .description = "With --aprs-is: the server-side filter, such as \"r/49.1/-72.0/50 "
                             "b/Q0XYZ*\".",
              .role = Role::Setting,
              .goesWith = sourceBit(Source::AprsIs),
              .misplaced = "--login and --filter go with --aprs-is",
              .read = [](const QString& v, HostOptions&, SourceOptions& s, QString* e) {
                  s.filter = v.toLatin1();
                  // Only isFilter() judges the text here, and its complaint is about fitting on
                  // one line; the filter's terms are not explained to the user if a server does
                  // not accept them.
                  return aprsis::isFilter(s.filter) || fail(e, "--filter must fit on one line");
              }});
}

// How a replay or the demo runs, and how long the host does.
void addPacingRows(QList<HostOption>& t) {
    // loop and follow are separate flags, and neither row looks at the other, so both can be set
    // after reading.
    t.append({.name = "loop",
              .description = "With --replay: open the log again at its end.",
              .role = Role::Setting,
              .goesWith = sourceBit(Source::Replay),
              .read = [](const QString&, HostOptions&, SourceOptions& s, QString*) {
                  return s.loop = true;
              }});
    t.append({.name = "follow",
              .description = "With --replay: at the end of the log wait for more, as tail -f "
                             "does (a FIFO: for its next writer).",
              .role = Role::Setting,
              .goesWith = sourceBit(Source::Replay),
              .read = [](const QString&, HostOptions&, SourceOptions& s, QString*) {
                  return s.follow = true;
              }});
    t.append({.name = "rate",
              .valueName = "N",
              .description = "Updates per second for --demo and --replay; 0 sends as fast as "
                             "possible.",
              .role = Role::Setting,
              .goesWith = sourceBit(Source::Demo) | sourceBit(Source::Replay),
              .read = [](const QString& v, HostOptions&, SourceOptions& s, QString* e) {
                  // The upper end is 1000000: "0.5" means one update every two seconds and is
                  // taken, while "-1" and "2000000" are refused with the same complaint.
                  return readNumber(v, 0, 1e6, &s.rate) ||
                         fail(e, "--rate takes a number of updates per second, 0 or more");
              }});
    // The row has no goesWith, since the count belongs to the host and not to one source; its
    // value goes into HostOptions.
    t.append({.name = "count",
              .valueName = "N",
              .description = "Exit after N updates.",
              .read = [](const QString& v, HostOptions& h, SourceOptions&, QString* e) {
                  bool ok = false;
                  h.count = v.toLongLong(&ok);
                  // 0 is refused rather than read as "no limit". Text that is not a number also
                  // gives 0, with ok false.
                  return (ok && h.count >= 1) || fail(e, "--count takes a whole number, 1 or more");
              }});
    t.append({.name = "wait-client",
              .description = "Hold the source back until the first client has linked to an item.",
              .read = [](const QString&, HostOptions& h, SourceOptions&, QString*) {
                  return h.waitForClient = true;
              }});
    t.append({.name = "seed",
              .valueName = "N",
              .description = "With --demo: the seed of the demo traffic; the same N, 1 or more, "
                             "gives the same traffic, 0 a random one.",
              .role = Role::Setting,
              .goesWith = sourceBit(Source::Demo),
              .read = [](const QString& v, HostOptions&, SourceOptions& s, QString* e) {
                  bool ok = false;
                  // Here ok alone decides, because 0 is a valid seed and is also what toUInt()
                  // gives for bad text. A minus sign, a fraction or a number too large for an
                  // unsigned int makes ok false.
                  s.seed = v.toUInt(&ok);
                  return ok || fail(e, "--seed takes a whole number");
              }});
}

// What is done with the updates, and how the host runs.
void addHostRows(QList<HostOption>& t) {
    t.append({.name = "record",
              .valueName = "FILE",
              .description = "Append every update, as it is sent, to FILE, in a form that "
                             "--replay gives back exactly.",
              .path = true,
              .read = [](const QString& v, HostOptions& h, SourceOptions&, QString* e) {
                  // The file is not opened here; only an empty path is refused.
                  h.recordFile = v;
                  return !v.isEmpty() || fail(e, "--record takes the path of a file");
              }});
    t.append({.name = "timestamps",
              .valueName = "utc|local",
              .description = "End each frame's header line with the time it was received, "
                             "[HH:MM:SS], in UTC (the default) or local time.",
              .optionalValue = true,
              .read = [](const QString& v, HostOptions& h, SourceOptions&, QString* e) {
                  // An empty value means UTC, which suits an option whose value may be left out.
                  // The comparison is exact, so "UTC" in capitals is refused.
                  if (v == QLatin1String("utc") || v.isEmpty())
                      h.timeStamps = TimeStamps::Utc;
                  else if (v == QLatin1String("local"))
                      h.timeStamps = TimeStamps::Local;
                  else
                      return fail(e, "--timestamps takes utc or local");
                  return true;
              }});
    t.append({.name = "service",
              .description = "Run as the session's host, as the bus or systemd starts it: with no "
                             "source named in packet-host.conf or here, monitor Dire Wolf's KISS "
                             "port on localhost:8001.",
              .read = [](const QString&, HostOptions& h, SourceOptions&, QString*) {
                  // Only the flag is set. The default source that the help text speaks of is not
                  // filled in here, since the options read later may still name one.
                  return h.service = true;
              }});
    t.append({.name = "replace",
              .description = "Take the bus name from the host that runs (the one the bus or "
                             "systemd started, say), which then ends; Skimbrel links to this one "
                             "by itself.",
              .commandLineOnly = true,
              .read = [](const QString&, HostOptions& h, SourceOptions&, QString*) {
                  // This flag asks for another host's name; it does not decide whether this host
                  // may itself be replaced later.
                  return h.replace = true;
              }});
    t.append({.name = "status",
              .description = "Ask the running host what it does (source, state and since when, "
                             "frames passed, clients linked) and exit: 0 when its source is up, "
                             "3 when not, 4 when no host runs.",
              .commandLineOnly = true,
              .read = [](const QString&, HostOptions& h, SourceOptions&, QString*) {
                  return h.status = true;
              }});
}
#pragma GCC diagnostic pop

} // namespace

// The table is built on the first call and then stays unchanged until the program ends, so
// references and pointers to its rows can be kept. C++ makes the building of a local static safe
// when several threads call at once.
const QList<HostOption>& hostOptionTable() {
    // In the order --help lists them.
    static const QList<HostOption> table = [] {
        // The order of these calls, and of the rows within each helper, also sets the order in
        // which misplacedText() names the sources.
        QList<HostOption> t;
        addLocalRows(t);
        addTncRows(t);
        addAprsIsRows(t);
        addPacingRows(t);
        addHostRows(t);
        return t;
    }();
    return table;
}

// name comes without its leading dashes. The result points into the static table, is not the
// caller's to delete, and is null when no row matches.
const HostOption* findHostOption(const QString& name, bool shortNames) {
    for (const HostOption& option : hostOptionTable()) {
        // Rows without a short name hold an empty one, so an empty name would match the first of
        // them, "version", if it were not ruled out. With shortNames false, "h" finds nothing and
        // "help" still does.
        if (option.name == name || (shortNames && !name.isEmpty() && option.shortName == name))
            return &option;
    }
    return nullptr;
}

// Meant for rows that have a goesWith or a misplaced text; with neither, the sentence would end
// without naming a source.
QString misplacedText(const HostOption& option) {
    if (!option.misplaced.isEmpty())
        return option.misplaced;
    QStringList sources;
    for (const HostOption& o : hostOptionTable()) {
        // goesWith holds one bit per source, and the source rows turn the bits back into names.
        // For --kiss-port the bits of Kiss and KissDevice are set, which gives "--kiss-port goes
        // with --kiss or --kiss-device". The role is tested first because the source field has a
        // meaning only in source rows.
        if (o.role == HostOption::Role::Source && (option.goesWith & sourceBit(o.source)))
            sources << QStringLiteral("--") + o.name;
    }
    return QStringLiteral("--%1 goes with %2")
        .arg(option.name, sources.join(QLatin1String(" or ")));
}

} // namespace packethost
